#include "gui/editor/AccessibleName.h"

namespace quillon::editor {

namespace {

// Where a new word starts inside a run of letters and digits: at a capital after a small letter
// or digit, at the last capital of a run followed by a small letter (IPAddress: IP, Address), and
// between letters and digits.
bool StartsWord(QChar prev, QChar c, QChar next) {
    return (c.isUpper() && (prev.isLower() || prev.isDigit())) ||
           (c.isUpper() && prev.isUpper() && next.isLower()) || (c.isDigit() != prev.isDigit());
}

// An acronym keeps its capitals: two or more characters, a capital and no small letter.
bool IsAcronym(QStringView word) {
    bool upper = false;
    for (const QChar c : word) {
        if (c.isLower()) return false;
        upper = upper || c.isUpper();
    }
    return word.size() > 1 && upper;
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

// Runs once per control of every form built: one pass, no list of words.
QString NameInWords(std::string_view name) {
    const QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const qsizetype from =
        text.size() > 2 && text.startsWith(QLatin1String("JT")) && text[2].isUpper() ? 2 : 0;
    QString out;
    out.reserve(text.size() + 4);
    qsizetype start = -1;  // of the word being read
    const auto flush = [&](qsizetype end) {
        if (start < 0) return;
        const QStringView word = QStringView(text).mid(start, end - start);
        const bool firstWord = out.isEmpty();
        if (!firstWord) out += QLatin1Char(' ');
        if (IsAcronym(word)) {
            out += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i)
                out += firstWord && i == 0 ? word[i].toUpper() : word[i].toLower();
        }
        start = -1;
    };
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isLetterOrNumber()) {
            flush(i);
            continue;
        }
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (start >= 0 && StartsWord(text[i - 1], c, next)) flush(i);
        if (start < 0) start = i;
    }
    flush(text.size());
    return out;
}

}  // namespace quillon::editor
