#include "gui/editor/AccessibleName.h"

#include <QStringList>

namespace quillon::editor {

namespace {

// The words of a camel-case name: a new word at a capital after a small letter or digit, at the
// last capital of a run followed by a small letter (IPAddress: IP, Address), between letters and
// digits, and at any other character.
QStringList SplitWords(const QString& name) {
    QStringList words;
    QString word;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!c.isLetterOrNumber()) {
            if (!word.isEmpty()) words << word;
            word.clear();
            continue;
        }
        if (!word.isEmpty()) {
            const QChar prev = word.back();
            const bool next = i + 1 < name.size() && name[i + 1].isLower();
            const bool split = (c.isUpper() && (prev.isLower() || prev.isDigit())) ||
                               (c.isUpper() && prev.isUpper() && next) ||
                               (c.isDigit() != prev.isDigit());
            if (split) {
                words << word;
                word.clear();
            }
        }
        word += c;
    }
    if (!word.isEmpty()) words << word;
    return words;
}

bool IsAcronym(const QString& word) {
    return word.size() > 1 && word == word.toUpper() && word != word.toLower();
}

}  // namespace

QString AccessibleNameOf(const NameSources& sources) {
    if (QString label = TextAsName(sources.labelBefore); !label.isEmpty()) return label;
    if (QString caption = TextAsName(sources.caption); !caption.isEmpty()) return caption;
    if (QString field = NameInWords(sources.field); !field.isEmpty()) return field;
    return NameInWords(sources.name);
}

QString TextAsName(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) out += text[++i];
            continue;
        }
        out += text[i];
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':'))) out.chop(1);
    return out.trimmed();
}

QString NameInWords(std::string_view name) {
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (text.size() > 2 && text.startsWith(QLatin1String("JT")) && text[2].isUpper())
        text.remove(0, 2);
    QStringList words = SplitWords(text);
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString& w = words[i];
        if (IsAcronym(w)) continue;
        w = w.toLower();
        if (i == 0) w[0] = w[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace quillon::editor
