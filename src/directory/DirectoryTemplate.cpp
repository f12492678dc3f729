#include "DirectoryTemplate.h"

#include "PageTokens.h"
#include "TextFile.h"

namespace {
constexpr QByteArrayView ListToken("%LISTOFARTICLES%");
}

bool DirectoryTemplate::load(const QString& path, const QByteArray& metaDescription, const QByteArray& dirName,
                             QString* error)
{
    TextFile::Decoded decoded;
    if (!TextFile::read(path, &decoded, error)) {
        return false;
    }
    m_utf16 = decoded.wasUtf16;
    QByteArray text = decoded.text;
    text.replace("%MAPDESCRIPTION%", metaDescription);
    text.replace("%MAPNAME%", dirName);
    text.replace("%MAPDESCRIPTION_TEXT%", PageTokens::attributeText(metaDescription));
    text.replace("%MAPNAME_TEXT%", PageTokens::attributeText(dirName));

    // Cutting the filled text once lets every page be joined in one pass, and the list text (which
    // holds headlines and descriptions) is never searched for tokens.
    m_pieces.clear();
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(ListToken); at >= 0; at = text.indexOf(ListToken, from)) {
        m_pieces.append(text.mid(from, at - from));
        from = at + ListToken.size();
    }
    m_pieces.append(text.mid(from));
    return true;
}

QByteArray DirectoryTemplate::page(const QByteArray& listText) const
{
    qsizetype total = listText.size() * (m_pieces.size() - 1);
    for (const QByteArray& piece : m_pieces) {
        total += piece.size();
    }
    QByteArray out;
    out.reserve(total);
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        if (i > 0) {
            out += listText;
        }
        out += m_pieces[i];
    }
    return out;
}

bool DirectoryTemplate::textBeforeList(QByteArray* text) const
{
    if (m_pieces.size() < 2) {
        return false;
    }
    *text = m_pieces.first();
    return true;
}
