/*
 * Cuts T-SQL text into tokens in one pass from left to right; white space and comments give no
 * token but are noted on the one that follows. Most token texts point into the source, so its
 * characters must outlive the tokens. An unclosed quote or comment does not stop the scan: it
 * takes the rest of the text, and the first such error is the one reported. The shape scan calls
 * the same blockCommentEnd and numberEnd, so both passes agree on where comments and numbers end.
 */
#include "db/tsql/tokenizer.h"

namespace db::tsql {
namespace {

bool isWordStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}
bool isWordPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

// Reads a quoted run starting after the opening quote; a doubled closing quote stands for itself.
// Without doubled quotes the value points into the source and costs no copy.
int readQuoted(QStringView s, int i, QChar close, QString& out, bool& closed) {
    closed = true;
    const int n = int(s.size());
    const int start = i;
    while (i < n) {
        if (s[i] == close) {
            // Leaves i on the first quote of the pair, where the copying loop below takes over.
            if (i + 1 < n && s[i + 1] == close) break;
            out = QString::fromRawData(s.data() + start, i - start);
            return i + 1;
        }
        ++i;
    }
    if (i >= n) {
        out = QString::fromRawData(s.data() + start, n - start);
        closed = false;
        return n;
    }
    // From here the value differs from the source and needs its own characters: for a''b' the copy
    // starts as a, the pair adds one quote, and the result is a'b.
    out = s.mid(start, i - start).toString();
    while (i < n) {
        if (s[i] == close) {
            if (i + 1 < n && s[i + 1] == close) {
                out += close;
                i += 2;
                continue;
            }
            return i + 1;
        }
        out += s[i++];
    }
    closed = false;
    return n;
}

QString view(QStringView s, int from, int length) {
    return QString::fromRawData(s.data() + from, length);
}

QString upperOf(const QString& word) {
    // Characters below 'a' have no other upper case, so a word such as SELECT is returned as it
    // is, still pointing into the source.
    for (QChar c : word)
        if (c.unicode() >= 'a' || c.unicode() >= 0x80) return word.toUpper();
    return word;
}

} // namespace

int blockCommentEnd(QStringView s, int i, bool& closed) {
    const int n = int(s.size());
    int depth = 1;
    i += 2;
    while (i < n && depth > 0) {
        if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
            ++depth;
            i += 2;
        } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
            --depth;
            i += 2;
        } else {
            ++i;
        }
    }
    closed = depth == 0;
    return i;
}

// Takes digits, one point with its digits, and an exponent only when a digit follows it: 1.5e-3 is
// read whole, 12e stops after 12, and 1.2.3 stops after 1.2. The first loop may read nothing,
// which lets .5 through.
int numberEnd(QStringView s, int i) {
    const int n = int(s.size());
    int j = i;
    while (j < n && s[j].isDigit())
        ++j;
    if (j < n && s[j] == u'.') {
        ++j;
        while (j < n && s[j].isDigit())
            ++j;
    }
    if (j + 1 < n && (s[j] == u'e' || s[j] == u'E') &&
        (s[j + 1].isDigit() || ((s[j + 1] == u'+' || s[j + 1] == u'-') && j + 2 < n && s[j + 2].isDigit()))) {
        j += 2;
        while (j < n && s[j].isDigit())
            ++j;
    }
    return j;
}

std::vector<Token> tokenize(QStringView s, TokenizeError* error) {
    std::vector<Token> out;
    bool closed = true;
    auto unclosed = [&](const QString& text) {
        // An error already set is kept, so the caller sees the earliest one.
        if (!error || error->native) return;
        error->native = 105;
        error->message = QStringLiteral("Unclosed quotation mark after the character string '%1'.")
                             .arg(text.size() > 100 ? text.left(100) + QStringLiteral("...") : text);
    };
    out.reserve(s.size() / 4 + 4);
    const int n = int(s.size());
    int i = 0;
    bool space = false;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops on the line break itself, which the white space branch then consumes.
            while (i < n && s[i] != u'\n')
                ++i;
            space = true;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            bool ended = false;
            i = blockCommentEnd(s, i, ended);
            if (!ended && error && !error->native) {
                error->native = 113;
                error->message = QStringLiteral("Missing end comment mark '*/'.");
            }
            space = true;
            continue;
        }
        Token t;
        t.spaceBefore = space;
        t.pos = i;
        space = false;
        // Must come before the word branch, which would otherwise take the N as a word of its own.
        if ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'') {
            t.kind = TokenKind::NString;
            i = readQuoted(s, i + 2, u'\'', t.text, closed);
            if (!closed) unclosed(t.text);
        } else if (c == u'\'') {
            t.kind = TokenKind::String;
            i = readQuoted(s, i + 1, u'\'', t.text, closed);
            if (!closed) unclosed(t.text);
        } else if (c == u'[') {
            // Bracketed and double-quoted names get no `upper`, unlike words, so [select] does not
            // look like the keyword to code that compares `upper`.
            t.kind = TokenKind::Name;
            i = readQuoted(s, i + 1, u']', t.text, closed);
            if (!closed) unclosed(t.text);
        } else if (c == u'"') {
            t.kind = TokenKind::Name;
            i = readQuoted(s, i + 1, u'"', t.text, closed);
            // Tested before the lone point further down: .5 is one number, while the point in t.id
            // becomes a Dot.
            if (!closed) unclosed(t.text);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            t.kind = TokenKind::Number;
            const int j = numberEnd(s, i);
            t.text = view(s, i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            t.kind = TokenKind::Word;
            int j = i + 1;
            while (j < n && isWordPart(s[j]))
                ++j;
            t.text = view(s, i, j - i);
            t.upper = upperOf(t.text);
            i = j;
        } else if (c == u'@') {
            t.kind = TokenKind::Var;
            int j = i + 1;
            // A second @ is taken here because isWordPart refuses it; without this @@ROWCOUNT
            // would split in two.
            if (j < n && s[j] == u'@') ++j;
            while (j < n && isWordPart(s[j]))
                ++j;
            t.text = view(s, i, j - i);
            t.upper = upperOf(t.text);
            i = j;
        } else if (c == u'(') {
            t.kind = TokenKind::LParen;
            t.text = view(s, i, 1);
            ++i;
        } else if (c == u')') {
            t.kind = TokenKind::RParen;
            t.text = view(s, i, 1);
            ++i;
        } else if (c == u',') {
            t.kind = TokenKind::Comma;
            t.text = view(s, i, 1);
            ++i;
        } else if (c == u';') {
            t.kind = TokenKind::Semi;
            t.text = view(s, i, 1);
            ++i;
        } else if (c == u'.') {
            t.kind = TokenKind::Dot;
            t.text = view(s, i, 1);
            ++i;
        } else if (QStringLiteral("+-*/%=<>!&|^~").contains(c)) {
            t.kind = TokenKind::Op;
            const QChar d = i + 1 < n ? s[i + 1] : QChar();
            // Only these pairs join into one operator; += comes out as two tokens, + and =. At the
            // end of the text d is a null character and matches none.
            const bool two = (c == u'<' && (d == u'=' || d == u'>')) || (c == u'>' && d == u'=') ||
                             (c == u'!' && (d == u'=' || d == u'<' || d == u'>')) || (c == u'|' && d == u'|');
            t.text = view(s, i, two ? 2 : 1);
            i += two ? 2 : 1;
        } else {
            // Takes one character whatever it is, so the scan moves on for any input.
            t.kind = TokenKind::Other;
            t.text = view(s, i, 1);
            ++i;
        }
        // Measured in the source, delimiters included: N'ab' has the text ab but a length of 5.
        t.len = i - t.pos;
        out.push_back(std::move(t));
    }
    return out;
}

} // namespace db::tsql
