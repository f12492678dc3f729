#pragma once

#include <QString>

// Every setting of one project, named after the control that edits it. Defaults are those of a new
// project.
struct ProjectSettings
{
    // My Articles
    QString HTMLTemplate;         // template for the article pages
    QString ArticleTemplate;      // template for the article directory pages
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
    int NrArticles = 30; // kept within 1..10000 by setNrArticles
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

    static constexpr int MinNrArticles = 1;
    static constexpr int MaxNrArticles = 10000;
    static int clampNrArticles(int value);
};

// Item texts of the two drop-down lists, by index.
inline constexpr const char* ProxyTypeNames[] = {"HTTP proxy with FTP", "Open",      "Site",
                                                 "Transparent",         "User Pass", "User Site"};
inline constexpr const char* UploadFrequencyNames[] = {"Daily", "Twice A Week", "Weekly", "Monthly"};
