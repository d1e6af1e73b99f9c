#include "platform/xfile/objects.h"

#include "platform/xfile/xfile.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace
{

const char* Describe(X_TOKEN_KIND kind)
{
    switch (kind)
    {
    case X_TOKEN_KIND::END:
        return "end of file";
    case X_TOKEN_KIND::NAME:
        return "name";
    case X_TOKEN_KIND::STRING:
        return "string";
    case X_TOKEN_KIND::INTEGER:
        return "integer";
    case X_TOKEN_KIND::FLOAT:
        return "number";
    case X_TOKEN_KIND::GUID:
        return "GUID";
    case X_TOKEN_KIND::OPEN_BRACE:
        return "'{'";
    case X_TOKEN_KIND::CLOSE_BRACE:
        return "'}'";
    case X_TOKEN_KIND::TEMPLATE:
        return "template";
    case X_TOKEN_KIND::OTHER:
        return "punctuation";
    }
    return "token";
}

class X_OBJECT_READER
{
  public:
    X_OBJECT_READER(X_TOKENIZER& tokens_, bool (*keep_)(std::string_view)) : tokens(tokens_), keep(keep_) {}

    std::vector<X_OBJECT> ReadAll()
    {
        std::vector<X_OBJECT> objects;
        for (;;)
        {
            const X_TOKEN token = tokens.Next();
            switch (token.kind)
            {
            case X_TOKEN_KIND::END:
                return objects;
            case X_TOKEN_KIND::TEMPLATE:
                SkipTemplate(token);
                break;
            case X_TOKEN_KIND::NAME:
                ReadObject(token, 1, objects);
                break;
            default:
                Unexpected(token, "at top level");
            }
        }
    }

  private:
    [[noreturn]] static void Unexpected(const X_TOKEN& token, const char* context)
    {
        throw X_ERROR{token.where, std::string("unexpected ") + Describe(token.kind) + " " + context};
    }

    X_TOKEN Expect(X_TOKEN_KIND kind, const char* context)
    {
        X_TOKEN token = tokens.Next();
        if (token.kind != kind) Unexpected(token, context);
        return token;
    }

    // Skips from just after an opening brace to its closing one. Counting, not recursing, so any depth
    // is harmless here.
    void SkipBody(const X_TOKEN& start)
    {
        for (uint64_t open = 1; open > 0;)
        {
            const X_TOKEN token = tokens.Next();
            if (token.kind == X_TOKEN_KIND::END)
                throw X_ERROR{start.where, "object not closed before the end of the file"};
            open += token.kind == X_TOKEN_KIND::OPEN_BRACE;
            open -= token.kind == X_TOKEN_KIND::CLOSE_BRACE;
        }
    }

    void SkipTemplate(const X_TOKEN& start)
    {
        Expect(X_TOKEN_KIND::NAME, "after template");
        Expect(X_TOKEN_KIND::OPEN_BRACE, "after a template name");
        SkipBody(start);
    }

    // Template names are identifiers; a word in an object's data that is not one is a damaged number.
    static bool IsTypeName(std::string_view word)
    {
        const char c = word.empty() ? '0' : word[0];
        return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    }

    static bool IsNameLike(const X_TOKEN& token)
    {
        return token.kind == X_TOKEN_KIND::NAME ||
               (!token.text.empty() &&
                (token.kind == X_TOKEN_KIND::INTEGER || token.kind == X_TOKEN_KIND::FLOAT));
    }

    // { Name }, { Name <GUID> } or { <GUID> }, the opening brace already read.
    X_OBJECT ReadReference(const X_TOKEN& start)
    {
        X_OBJECT reference;
        reference.where = start.where;
        X_TOKEN token = tokens.Next();
        if (IsNameLike(token))
        {
            reference.name = token.text;
            token = tokens.Next();
        }
        if (token.kind == X_TOKEN_KIND::GUID) token = tokens.Next();
        if (token.kind != X_TOKEN_KIND::CLOSE_BRACE) Unexpected(token, "in a reference");
        return reference;
    }

    // An object whose type name has been read: [name] { [GUID] contents }.
    void ReadObject(const X_TOKEN& typeToken, int depth, std::vector<X_OBJECT>& into)
    {
        X_TOKEN token = tokens.Next();
        std::string_view name;
        if (IsNameLike(token))
        {
            name = token.text;
            token = tokens.Next();
        }
        if (token.kind != X_TOKEN_KIND::OPEN_BRACE) Unexpected(token, "after an object's type");
        if (!keep(typeToken.text))
        {
            SkipBody(typeToken);
            return;
        }
        if (depth > X_MAX_DEPTH)
            throw X_ERROR{typeToken.where, "objects nested deeper than " + std::to_string(X_MAX_DEPTH)};
        if (++objectCount > X_MAX_OBJECTS)
            throw X_ERROR{typeToken.where, "more than " + std::to_string(X_MAX_OBJECTS) + " objects"};

        X_OBJECT& object = into.emplace_back();
        object.type = typeToken.text;
        object.name = name;
        object.where = typeToken.where;
        for (bool first = true;; first = false)
        {
            token = tokens.Next();
            switch (token.kind)
            {
            case X_TOKEN_KIND::CLOSE_BRACE:
                return;
            case X_TOKEN_KIND::INTEGER:
                object.values.push_back(X_VALUE::Number(token.number, true));
                break;
            case X_TOKEN_KIND::FLOAT:
                object.values.push_back(X_VALUE::Number(token.number, false));
                break;
            case X_TOKEN_KIND::STRING:
                object.values.push_back({X_VALUE::TEXT, static_cast<uint32_t>(object.strings.size())});
                object.strings.emplace_back(token.text);
                break;
            case X_TOKEN_KIND::GUID:
                if (!first) // an object may name its template's GUID first thing, and nowhere else
                    Unexpected(token, "inside an object");
                break;
            case X_TOKEN_KIND::OPEN_BRACE:
                if (++objectCount > X_MAX_OBJECTS)
                    throw X_ERROR{token.where, "more than " + std::to_string(X_MAX_OBJECTS) + " objects"};
                object.children.push_back(ReadReference(token));
                break;
            case X_TOKEN_KIND::NAME:
                if (!IsTypeName(token.text))
                    throw X_ERROR{token.where, "bad number '" + PrintableText(token.text, 40) + "'"};
                ReadObject(token, depth + 1, object.children);
                break;
            case X_TOKEN_KIND::END:
                throw X_ERROR{object.where, object.type + " not closed before the end of the file"};
            default:
                Unexpected(token, "inside an object");
            }
        }
    }

    X_TOKENIZER& tokens;
    bool (*keep)(std::string_view);
    uint32_t objectCount = 0;
};

} // namespace

X_VALUE X_VALUE::Number(double number, bool integer)
{
    if (integer && number >= 0 && number <= UINT32_MAX) return {INTEGER, static_cast<uint32_t>(number)};
    const float real = std::fabs(number) <= FLT_MAX ? static_cast<float>(number)
                       : number != number           ? std::numeric_limits<float>::quiet_NaN()
                                                    : std::numeric_limits<float>::infinity();
    return {REAL, std::bit_cast<uint32_t>(real)};
}

std::vector<X_OBJECT> ReadXObjects(X_TOKENIZER& tokens, bool (*keep)(std::string_view type))
{
    return X_OBJECT_READER(tokens, keep).ReadAll();
}
