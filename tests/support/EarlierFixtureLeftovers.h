#pragma once

// Earlier versions of the vsftpd fixture left things on the machine: a system account "quorvelftp"
// with a fixed password, and log-in services named quorvel-ftp-test or quorvel-ftp-test-PID-ADDRESS in
// /etc/pam.d (the latter removed when the server stopped, unless the test was killed). The fixture
// removes them before it starts a server; nothing else under those names is touched, and a service
// whose process still runs belongs to a test running now and stays. Runs once per process; needs root.
void removeEarlierFtpFixtureLeftovers();
