#pragma once

#include "FtpClient.h"

#include <QString>

class IniDocument;
class MessageHost;
class Project;
struct ProjectSettings;

// Copies a project's FTP settings into the client's settings for the next connection. Port texts
// that are not whole numbers give 21 (server) and 0 (proxy); with the proxy switched off the kind is
// none; a proxy type index outside the list leaves the kind as it was. Time-outs are not touched.
void ApplyFtpSettings(const ProjectSettings& settings, FtpClientSettings& client);

// The FTP settings of a project file, read from its FTPSpecific rows without loading the project, as a
// scheduled turn reads them. Unlike loading, the proxy type is taken from the stored value's low byte
// ("258" chooses item 2), as scheduled turns always have read it.
ProjectSettings StoredFtpSettings(const IniDocument& projectFile);

// The directory files are put into: FTPDirectory with every backslash turned into "/". Empty means
// the directory the server gives after log-in.
QString RemoteDirectory(const QString& ftpDirectory);

// "Test This Connection": applies the project's settings, connects, changes into the remote
// directory when one is set, disconnects, and tells the host "Connect OK" (followed by what was
// negotiated, such as "TLS 1.3, certificate verified") or a "Warning" with the client's error.
// Returns true when the connection worked.
bool testConnection(const Project& project, FtpClient& client, MessageHost& host);

// The same, for a person at the window: when the server's certificate fails its checks, asks whether
// to trust it (giving the reason and its SHA-256 fingerprint); on Yes stores the fingerprint in the
// project's TrustedCertificate and tests again. The caller saves nothing: the project is changed.
bool testConnectionOfferingTrust(Project& project, FtpClient& client, MessageHost& host);
