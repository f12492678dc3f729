#pragma once

#include <QString>

// Every setting of one project, named after the control that edits it. Defaults are those of a new
// project. The project file's keys, and how each setting is stored, are in SettingsTable.cpp; members
// keep the short names of the file and the window:
//
//   AD         article directory: the numbered pages that list the articles of the site.
//   ADPage     the article directory page the next build starts with (Project::ADPage).
//   ADPN / HD  the link text of each directory page in the LinkToAD page: the page's name (ADPN), or
//              the first headline on it (HD).
//   FRESH      the automatic update of the site: a scheduled turn refills the LATEST block of each page
//              in Project::FilesToUpdate and uploads it (FRESH_Count in the file is their number).
//   AddToLast  set by every build: the next build continues the directory pages where this one ended
//              (LIndex, LHeadline and the carried lists of ContinuationState) instead of starting a
//              new page at StartIndex.
//   LIndex     the number of the directory page the next build continues: the last, partly filled
//              page, or the one after it when the last page came out full.
//   LHeadline  the name that page is made from (the directory name of the build that began it).
struct ProjectSettings
{
    // My Articles
    QString HTMLTemplate;         // template for the article pages
    QString DirectoryTemplate;    // template for the directory pages (ArticleTemplate in the file and the window)
    QString ArticleDirectoryName; // name of the directory pages
    QString MetaDescription;      // description of the directory pages

    // File builder configuration
    bool chkPrefix = false;
    int Prefix = 0;
    bool chkAutoIncrease = false;
    bool radioDash = true; // false: radioUnderscore
    QString FileExtension = QStringLiteral(".html");
    bool chkNoDescription = false;
    QString TargetDirectory;

    // Article layout
    bool chkABold = false;
    bool chkAItalic = false;
    bool chkHItalic = false;
    bool chkMakeURLs = false;

    // Sitemap configuration
    bool chkNoArticles = false;
    bool chkIncludeDescription = false;
    int NrArticles = 30; // kept within MinNrArticles..MaxNrArticles when read (its row in SettingsTable.cpp)
    int StartIndex = 1;

    // Automatic updates
    bool chkUseFRESH = false;
    bool chkLinkToAD = false;
    QString LinkToAD;
    bool chkUseADPN = true;
    bool chkUseHD = false;

    // FTP
    QString FTPHostname;
    QString FTPPort = QStringLiteral("21");
    QString FTPUsername;
    QString FTPPassword;
    bool FTPPassive = false;
    QString FTPDirectory;
    bool FTPUseProxy = false;
    QString FTPProxyHostname;
    QString FTPProxyPort = QStringLiteral("0");
    QString FTPProxyUsername;
    QString FTPProxyPassword;
    int FTPProxyType = 0; // 0..5, -1 when no item is chosen
    bool chkEnableSchedule = false;
    int comboUploadFrequency = 0; // 0..3, -1 when no item is chosen
    // An item of EncryptionNames. A new project asks for TLS when the server offers it; a project file
    // without the key reads 0 (no encryption), as FTP was before.
    int FTPEncryption = 1;
    QString FTPTrustedCertificate; // SHA-256 fingerprint of the one certificate trusted though it fails the checks
    // A PEM file of certificate authorities trusted besides the system's (a private authority); empty:
    // the system's only.
    QString FTPCertificateAuthorities;
    bool UploadChangedOnly = false; // skip pages unchanged since this program last sent them
    // SFTP (Protocol 1): the FTP fields above give the host, port, user, password and folder; the proxy
    // and the encryption choice do not apply. A project file without the key reads 0, FTP.
    int Protocol = 0;             // an item of ProtocolNames
    QString TrustedHostKey;       // the server's host key trusted by this project: "SHA256:" and base64
    QString PrivateKeyFile;       // a private key to log in with; empty: none
    QString PrivateKeyPassphrase; // its passphrase, stored protected as the passwords
    // How many sessions share an upload (MinFtpConnections..MaxFtpConnections). A new project starts at
    // 4; a project file without the key reads 1, one session as uploads were before.
    int FTPConnections = 4;

    // Sitemap and feed: the address the output folder is published at ("https://example.org/notes/"),
    // for absolute links; empty means no sitemap and no feed. FeedEntries: the most the feed lists.
    QString SiteAddress;
    int FeedEntries = 20;

    // Not settings of their own: how the FTP and proxy passwords were found in the file. Set to the
    // password's stored text when it was written protected but does not decrypt for this user (the
    // password member then holds that text too); empty otherwise. Such a password is never sent, and
    // saving keeps the stored value as it is until a new password is typed.
    QString FTPPasswordUndecryptable;
    QString FTPProxyPasswordUndecryptable;
    QString PrivateKeyPassphraseUndecryptable;

    static constexpr int MinNrArticles = 1;
    static constexpr int MaxNrArticles = 10000;
    static int clampNrArticles(int value);
    static constexpr int MinFeedEntries = 1;
    static constexpr int MaxFeedEntries = 1000;
    static constexpr int MinFtpConnections = 1;
    static constexpr int MaxFtpConnections = 10;
};

// Item texts of the drop-down lists, by index.
inline constexpr const char* ProxyTypeNames[] = {"HTTP proxy with FTP", "Open",      "Site",
                                                 "Transparent",         "User Pass", "User Site"};
inline constexpr const char* UploadFrequencyNames[] = {"Daily", "Twice A Week", "Weekly", "Monthly"};
inline constexpr const char* ProtocolNames[] = {"FTP", "SFTP"};
inline constexpr int ProtocolSftp = 1;
inline constexpr const char* EncryptionNames[] = {"No encryption", "Use TLS if the server offers it", "Require TLS",
                                                  "Implicit TLS"};
