#pragma once

#include <QByteArrayView>

#include <vector>

// Where rendered HTML holds running text that the keyword emphasis and the address linker may change:
// everything but tags, comments, character references and the insides of links, code and scripts.
namespace HtmlText {

// One flag per byte of html: true for running text. Not running text: "<...>" tags and "<!--...-->"
// comments, "&name;" references, and all between an opening <a>, <code>, <pre>, <kbd>, <samp>,
// <script>, <style> or <textarea> (a..z case-blind) and its closing tag.
std::vector<bool> runningTextMask(QByteArrayView html);

} // namespace HtmlText
