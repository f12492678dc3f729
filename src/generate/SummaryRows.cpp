/*
 * Builds the table of settings that a run shows for confirmation before it writes. Every row is a
 * label, the value as text and a flag for a greyed row; the values come from the settings, while
 * most of the changing flags come from the project's own rules on which controls are enabled.
 */
#include "SummaryRows.h"

QString YesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QList<SummaryRow> summaryRows(const Project& project)
{
    const ProjectSettings& s = project.settings;
    // Shared by the four rows that depend on the directory settings as a group: template, name,
    // description and number of articles per page. The starting index has a rule of its own.
    const bool directory = project.directorySettingsEnabled();
    // The order here is the order of the list. The third value means inactive, so each enabling
    // condition is negated. An inactive row still carries its value: with chkPrefix off and Prefix
    // 7, the row reads "7" and is marked grey.
    return {
        {QStringLiteral("Article template file"), s.HTMLTemplate, false},
        {QStringLiteral("Article directory template file"), s.DirectoryTemplate, !directory},
        {QStringLiteral("Article directory name"), s.ArticleDirectoryName, !directory},
        {QStringLiteral("Article directory description"), s.MetaDescription, !directory},
        {QStringLiteral("Use a file prefix"), YesNo(s.chkPrefix), false},
        {QStringLiteral("Starting file prefix"), QString::number(s.Prefix), !s.chkPrefix},
        {QStringLiteral("Increment prefix automatically"), YesNo(s.chkAutoIncrease), !project.autoIncreaseEnabled()},
        {QStringLiteral("Extension of file"), s.FileExtension, false},
        {QStringLiteral("Word separator"), s.radioDash ? QStringLiteral("Dash") : QStringLiteral("Underscore"), false},
        {QStringLiteral("Articles do not have a description"), YesNo(s.chkNoDescription), false},
        {QStringLiteral("Output folder"), s.TargetDirectory, false},
        {QStringLiteral("First occurance of the keyword in the article body is marked bold"), YesNo(s.chkABold), false},
        {QStringLiteral("First occurance of the keyword in the article body is marked italic"), YesNo(s.chkAItalic),
         false},
        {QStringLiteral("Keyword in headline is marked italic"), YesNo(s.chkHItalic), false},
        {QStringLiteral("Make URLs clickable"), YesNo(s.chkMakeURLs), false},
        {QStringLiteral("Do not create article directory pages"), YesNo(s.chkNoArticles), false},
        {QStringLiteral("Use article description on article directory pages"), YesNo(s.chkIncludeDescription), false},
        {QStringLiteral("Number of articles listed per article directory page"), QString::number(s.NrArticles),
         !directory},
        {QStringLiteral("Starting index for the article directory pages"), QString::number(s.StartIndex),
         !project.startIndexEnabled()},
    };
}
