// Evaluation by operator precedence over an operator stack and an operand stack. Each token has a
// precedence on the stack and one when it comes in; an incoming operator first reduces every stacked
// operator whose stack precedence is at least its incoming one. With the table below the comparisons
// bind tighter than "&&" and "||", and operators of one level group from left to right (every
// comparison's stack precedence is above every comparison's incoming precedence, and likewise for
// the two logic operators).
//
// Rules beyond the table:
// - "(" only goes onto the stack; it never reduces what is there, so "a == (b)" compares a and b.
// - An operator short of operands takes what there is and evaluates to 0; an empty stack is never
//   popped. A ")" without its "(" is dropped, and so is a "(" never closed.
// - A "-" right before a number, at the start or after an operator or "(", is the number's sign, so
//   a negative variable compares as negative. Any other character that is not part of a token is
//   skipped.
// - Values are computed as operators are reduced (nothing has side effects, so this equals
//   evaluating the tree with "&&" and "||" short-circuiting), which needs no recursion however deep
//   the expression; the text has no length limit.
#include "adv/check_condition.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "game/store/save_store.h"

namespace {

enum TokenType {
    TOKEN_NUMBER = 0,
    TOKEN_EQUAL = 1,
    TOKEN_NOT_EQUAL = 2,
    TOKEN_LESS = 3,
    TOKEN_GREATER = 4,
    TOKEN_LESS_EQUAL = 5,
    TOKEN_GREATER_EQUAL = 6,
    TOKEN_AND = 7,
    TOKEN_OR = 8,
    TOKEN_OPEN = 9,
    TOKEN_CLOSE = 10,
};

struct TokenInfo {
    int stackPrecedence;
    int incomingPrecedence;
};

constexpr TokenInfo kTokenInfo[] = {
    {0, 0},    // number
    {22, 16},  // ==
    {21, 15},  // !=
    {18, 12},  // <
    {17, 11},  // >
    {20, 14},  // <=
    {19, 13},  // >=
    {10, 8},   // &&
    {9, 7},    // ||
    {0, 20},   // (
    {0, 0},    // )
};

struct Token {
    int type;
    int value;  // a number's value; an operator's once reduced
    bool hasParent = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsName(const std::string& text, std::size_t i, const char* upper)
{
    if (i + 4 > text.size() || text[i + 3] != '[') return false;
    for (int k = 0; k < 3; ++k) {
        char c = text[i + static_cast<std::size_t>(k)];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != upper[k]) return false;
    }
    return true;
}

// The decimal number at the start of the text as "%d" reads it, held to the int range.
long long ParseIndex(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return value;
}

int ReadCell(CSaveStore* store, int base, long long index)
{
    if (!store) return 0;
    const long long cell = static_cast<long long>(base) + index;
    if (cell < 0 || cell >= store->GetIntCount()) return 0;
    return store->GetInt(static_cast<int>(cell));
}

// A run of digits, held to the int range; negative when it carries a sign.
int ParseNumber(const std::string& text, std::size_t begin, std::size_t end, bool negative)
{
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (std::size_t i = begin; i < end; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

std::vector<Token> Tokenize(const std::string& text)
{
    std::vector<Token> tokens;
    // A sign may stand where an operand is expected: at the start, after an operator or "(".
    auto expectsOperand = [&] { return tokens.empty() || (tokens.back().type != TOKEN_NUMBER && tokens.back().type != TOKEN_CLOSE); };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        int type = -1;
        std::size_t length = 2;
        if (c == '=' && next == '=') type = TOKEN_EQUAL;
        else if (c == '!' && next == '=') type = TOKEN_NOT_EQUAL;
        else if (c == '<' && next == '=') type = TOKEN_LESS_EQUAL;
        else if (c == '>' && next == '=') type = TOKEN_GREATER_EQUAL;
        else if (c == '&' && next == '&') type = TOKEN_AND;
        else if (c == '|' && next == '|') type = TOKEN_OR;
        else {
            length = 1;
            if (c == '<') type = TOKEN_LESS;
            else if (c == '>') type = TOKEN_GREATER;
            else if (c == '(') type = TOKEN_OPEN;
            else if (c == ')') type = TOKEN_CLOSE;
        }
        if (type >= 0) {
            tokens.push_back({type, 0});
            i += length;
            continue;
        }
        const bool sign = c == '-' && IsDigit(next) && expectsOperand();
        if (IsDigit(c) || sign) {
            const std::size_t begin = sign ? i + 1 : i;
            std::size_t end = begin;
            while (end < text.size() && IsDigit(text[end])) ++end;
            tokens.push_back({TOKEN_NUMBER, ParseNumber(text, begin, end, sign)});
            i = end;
            continue;
        }
        ++i;  // blanks, letters, a lone "=", "&", "|", "!" or "-"
    }
    return tokens;
}

int Apply(int type, int left, int right)
{
    switch (type) {
    case TOKEN_EQUAL: return left == right;
    case TOKEN_NOT_EQUAL: return left != right;
    case TOKEN_LESS: return left < right;
    case TOKEN_GREATER: return left > right;
    case TOKEN_LESS_EQUAL: return left <= right;
    case TOKEN_GREATER_EQUAL: return left >= right;
    case TOKEN_AND: return left != 0 && right != 0;
    case TOKEN_OR: return left != 0 || right != 0;
    default: return 0;
    }
}

class Evaluator {
public:
    explicit Evaluator(std::vector<Token>& tokens) : m_Tokens(tokens) {}

    bool Run()
    {
        for (std::size_t i = 0; i < m_Tokens.size(); ++i) {
            const int type = m_Tokens[i].type;
            if (type == TOKEN_NUMBER) {
                m_Operands.push_back(i);
            } else if (type == TOKEN_OPEN) {
                m_Operators.push_back(i);
            } else {
                const int incoming = kTokenInfo[type].incomingPrecedence;
                while (!m_Operators.empty()) {
                    Token& top = m_Tokens[m_Operators.back()];
                    if (top.type == TOKEN_OPEN) {
                        if (type == TOKEN_CLOSE) m_Operators.pop_back();  // the group is closed
                        break;
                    }
                    if (kTokenInfo[top.type].stackPrecedence < incoming) break;
                    Reduce();
                }
                if (type != TOKEN_CLOSE) m_Operators.push_back(i);  // a ")" is never stacked
            }
        }
        while (!m_Operators.empty()) {
            if (m_Tokens[m_Operators.back()].type == TOKEN_OPEN) m_Operators.pop_back();
            else Reduce();
        }
        // The root: the last number or operator in text order that is nobody's operand.
        for (std::size_t i = m_Tokens.size(); i-- > 0;) {
            const Token& token = m_Tokens[i];
            if (token.type == TOKEN_OPEN || token.type == TOKEN_CLOSE || token.hasParent) continue;
            return token.value != 0;
        }
        return true;
    }

private:
    // Pops the top operator with up to two operands and pushes it as an operand with its value.
    void Reduce()
    {
        const std::size_t op = m_Operators.back();
        m_Operators.pop_back();
        Token* right = PopOperand();
        Token* left = PopOperand();
        Token& token = m_Tokens[op];
        token.value = left && right ? Apply(token.type, left->value, right->value) : 0;
        m_Operands.push_back(op);
    }

    Token* PopOperand()
    {
        if (m_Operands.empty()) return nullptr;
        Token* token = &m_Tokens[m_Operands.back()];
        m_Operands.pop_back();
        token->hasParent = true;
        return token;
    }

    std::vector<Token>& m_Tokens;
    std::vector<std::size_t> m_Operators;
    std::vector<std::size_t> m_Operands;
};

}  // namespace

bool CCheckCondition::Substitute(const std::string& text, std::string& result)
{
    result.clear();
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const bool isVariable = StartsName(text, i, "VAR");
        if (!isVariable && !StartsName(text, i, "FLG")) {
            result.push_back(text[i++]);
            continue;
        }
        const std::size_t close = text.find(']', i + 4);
        if (close == std::string::npos) return false;
        const long long index = ParseIndex(text.substr(i + 4, close - (i + 4)));
        const int value = isVariable ? ReadCell(m_VariableStore, m_VariableBase, index)
                                     : ReadCell(m_FlagStore, m_FlagBase, index);
        result += std::to_string(value);
        i = close + 1;
    }
    return true;
}

bool CCheckCondition::IsCondition(const std::string& text)
{
    if (text.empty()) return true;
    std::string substituted;
    if (!Substitute(text, substituted)) return false;
    std::vector<Token> tokens = Tokenize(substituted);
    return Evaluator(tokens).Run();
}
