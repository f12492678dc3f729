#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The directory template of one run, read once and filled with the page description and the
// directory name. Every page of the run is the same text with its own list of articles put in
// place of each "%LISTOFARTICLES%".
class DirectoryTemplate
{
public:
    // Reads the template (UTF-16 with a byte-order mark, else 8-bit text in the code page) and
    // replaces "%MAPDESCRIPTION%", then "%MAPNAME%" in the result, then their forms safe inside an
    // attribute ("%MAPDESCRIPTION_TEXT%", "%MAPNAME_TEXT%", see PageTokens::attributeText). False with a message naming
    // the file when it cannot be read.
    [[nodiscard]] bool load(const QString& path, const QByteArray& metaDescription, const QByteArray& dirName,
                            QString* error);

    // The page text with every "%LISTOFARTICLES%" replaced by listText.
    QByteArray page(const QByteArray& listText) const;

    // The text in front of the first "%LISTOFARTICLES%"; false when the template has none.
    bool textBeforeList(QByteArray* text) const;

    bool isUtf16() const { return m_utf16; }

private:
    QByteArrayList m_pieces; // the filled template cut at every "%LISTOFARTICLES%"
    bool m_utf16 = false;
};
