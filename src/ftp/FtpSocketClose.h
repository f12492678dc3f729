#pragma once

#include <QtGlobal>

// An orderly end for an encrypted data connection.
//
// Closing a socket while bytes from the peer are still unread makes the system reset the connection,
// and the reset makes the peer's system throw away what it has received but its program has not read
// yet: the end of the uploaded file. TLS 1.3 servers send session tickets right after the handshake,
// which an upload never reads. So the data connection keeps a second handle on its socket past Qt's
// close (which sends TLS's close_notify first), then ends sending, reads whatever the server still
// sends until the server closes, and only then lets the socket go.

// A second handle on the socket; -1 when the platform offers none (the connection then ends as Qt
// ends it).
qintptr KeepSocketOpen(qintptr descriptor);

// Ends sending on the kept handle, reads and drops what the peer sends until it closes (or timeoutMs
// pass; 0 or less: no limit), then closes the handle.
void FinishClosing(qintptr kept, int timeoutMs);
