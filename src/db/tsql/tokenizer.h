#pragma once
// Splits T-SQL text into tokens so that rewrites never touch strings, quoted names or comments.
#include <QString>
#include <QStringView>
#include <vector>

namespace db::tsql {

enum class TokenKind {
    Word,    // identifier or keyword (also #temp names)
    Name,    // [quoted] or "quoted" identifier; text holds the unquoted name
    String,  // '...'; text holds the unquoted value
    NString, // N'...'
    Number,
    Var, // @name or @@name (text keeps the @)
    Op,  // + - * / % = < > <= >= <> != !< !> & | ^ ~ ||
    LParen,
    RParen,
    Comma,
    Semi,
    Dot,
    Other,
};

struct Token {
    TokenKind kind;
    QString text;  // as described per kind
    QString upper; // words only: the upper-cased text
    bool spaceBefore = false;
    int pos = 0; // offset in the source
    int len = 0;

    bool is(const char* word) const { return kind == TokenKind::Word && upper == QLatin1String(word); }
    bool isOp(const char* op) const { return kind == TokenKind::Op && text == QLatin1String(op); }
};

// Whitespace and comments are dropped; the next token remembers that they were there.
// Token texts may point into `text` (no copy): keep it alive while the tokens are used, and copy
// what outlives it.
// An unterminated string or quoted name runs to the end of the text and is reported as the server
// reports it (105); so is an unclosed block comment (113).
struct TokenizeError {
    int native = 0;
    QString message;
};
std::vector<Token> tokenize(QStringView text, TokenizeError* error = nullptr);

// Where the number starting at `i` ends: digits, a fraction, an exponent (as the server reads them).
int numberEnd(QStringView s, int i);
// Where the block comment opening at `i` ("/*") ends; T-SQL block comments nest. `closed` false
// when the text ends first.
int blockCommentEnd(QStringView s, int i, bool& closed);

} // namespace db::tsql
