#pragma once

#include <QString>

#include <optional>

// Host keys are named as OpenSSH names them: "SHA256:" and the unpadded base64 of the key's SHA-256
// hash (what `ssh-keygen -lf` prints and what hosting providers publish).

// The fingerprint in that form, from what a person typed: "SHA256:" (any case) then 43 base64
// characters, a trailing "=" allowed; surrounding blanks ignored. Nothing when it is no such text.
std::optional<QString> ParseHostKeyFingerprint(const QString& text);

// What the user's known_hosts file says of a host and the key it presented.
enum class KnownHostsAnswer
{
    Matches,   // the host is listed with this key
    Differs,   // the host is listed with another key (of this type or another)
    NotListed, // the file does not name the host, or there is no file
    Unreadable // the file could not be read
};

// Whether the presented key is accepted, and why not.
enum class HostKeyVerdict
{
    Accepted,
    Unknown, // nobody vouches for it: the person may choose to trust it
    Changed, // it differs from a key that known_hosts or the project holds: always refused
    Unreadable
};

struct HostKeyJudgement
{
    HostKeyVerdict verdict = HostKeyVerdict::Unknown;
    bool trustedByProject = false; // the project's TrustedHostKey is the key presented
};

// The one rule: a key is accepted when known_hosts or the project's trusted key names it and neither
// names another key for the host. trustedHostKey: the project's fingerprint (empty: none).
HostKeyJudgement JudgeHostKey(const QString& presented, KnownHostsAnswer knownHosts, const QString& trustedHostKey);
