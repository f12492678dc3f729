#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Wraps the first occurrence of keyword (a..z compared case-blind) that is followed by a space, a
// comma, a period, a semicolon or the end of the text in open and close; the occurrence keeps its
// letters. The text comes back unchanged when no occurrence qualifies or the keyword is empty.
QByteArray EmphasizeKeyword(QByteArrayView text, QByteArrayView keyword, QByteArrayView open, QByteArrayView close);

// The same on rendered HTML (a Markdown article's body or headline): only an occurrence in running
// text counts (HtmlText::runningTextMask: not in a tag, a reference, a link or code), and one followed
// by a tag or a line break qualifies too.
QByteArray EmphasizeKeywordInHtml(QByteArrayView html, QByteArrayView keyword, QByteArrayView open,
                                  QByteArrayView close);
