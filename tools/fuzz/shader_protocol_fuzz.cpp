// libFuzzer entry point over the messages between the game and its shader compiler program: any bytes
// read as an answer (what a damaged or hostile child could write) or as a request (what the child reads)
// must give a verdict without a crash, and a whole message must never be taken from a part of it, or a
// child that died mid-answer would have half a shader accepted.
#include "platform/shaderc/shader_protocol.h"

#include <cstddef>
#include <cstdint>

namespace
{
bool SameShader(const COMPILED_SHADER& a, const COMPILED_SHADER& b)
{
    return a.isVertexShader == b.isVertexShader && a.glsl == b.glsl && a.constants == b.constants &&
           a.registerCount == b.registerCount && a.inputs == b.inputs && a.outputs == b.outputs &&
           a.writesPointSize == b.writesPointSize;
}

void CheckAnswer(const std::string& message)
{
    COMPILED_SHADER shader;
    std::string text;
    const ANSWER answer = ParseAnswer(message, shader, text);
    if (answer == ANSWER::MALFORMED && text.empty()) __builtin_trap();
    if (answer != ANSWER::COMPILED && answer != ANSWER::FAILED) return;
    // The parent asks again after every read; each shorter piece must wait for more.
    for (size_t length = 0; length < message.size(); ++length)
    {
        COMPILED_SHADER part;
        std::string partText;
        if (ParseAnswer(message.substr(0, length), part, partText) != ANSWER::INCOMPLETE) __builtin_trap();
    }
    COMPILED_SHADER again;
    std::string againText;
    if (answer == ANSWER::COMPILED &&
        (ParseAnswer(FormatCompiled(shader), again, againText) != ANSWER::COMPILED ||
         !SameShader(shader, again)))
        __builtin_trap();
    if (answer == ANSWER::FAILED &&
        (ParseAnswer(FormatFailure(text), again, againText) != ANSWER::FAILED || againText != text))
        __builtin_trap();
}

void CheckRequest(const std::string& message)
{
    std::string source;
    bool isVertexShader = false;
    if (ParseRequest(message, source, isVertexShader) != REQUEST::WHOLE) return;
    for (size_t length = 0; length < message.size(); ++length)
    {
        std::string partSource;
        bool partStage = false;
        if (ParseRequest(message.substr(0, length), partSource, partStage) != REQUEST::INCOMPLETE)
            __builtin_trap();
    }
    std::string again;
    bool againStage = !isVertexShader;
    if (ParseRequest(FormatRequest(source, isVertexShader), again, againStage) != REQUEST::WHOLE ||
        again != source || againStage != isVertexShader)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string message(reinterpret_cast<const char*>(data), size);
    CheckAnswer(message);
    CheckRequest(message);
    return 0;
}
