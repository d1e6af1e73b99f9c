#include "platform/shaderc/shader_compiler.h"

#include "platform/data_folder.h"
#include "platform/shaderc/child_process.h"
#include "platform/shaderc/shader_cache.h"
#include "platform/shaderc/shader_protocol.h"

#include <cstring>

namespace
{
// Far above any real answer (a few kilobytes of GLSL); a child flooding us is stopped here.
constexpr size_t OUTPUT_LIMIT = 16u << 20;

// What became of a compiler program that gave no proper answer.
std::string ProgramFailure(const std::string& program, const EXCHANGE& exchange, ANSWER answer,
                           const std::string& text, int timeoutMilliseconds)
{
    if (exchange.timedOut)
        return program + " took longer than " + std::to_string(timeoutMilliseconds) + " ms and was stopped";
    if (exchange.overflowed)
        return program + " wrote more than " + std::to_string(OUTPUT_LIMIT) + " bytes and was stopped";
    if (exchange.signal != 0)
        return program + " crashed (signal " + std::to_string(exchange.signal) + ", " +
               strsignal(exchange.signal) + ")";
    // A sanitizer build reports a crash by exiting with an error code instead of dying of the signal.
    if (exchange.exitCode > 0)
        return program + " ended with exit code " + std::to_string(exchange.exitCode) + " without an answer";
    if (answer == ANSWER::MALFORMED) return text;
    if (answer == ANSWER::INCOMPLETE) return "unreadable answer from the shader compiler: cut short";
    return program + " answered for the other stage";
}
} // namespace

SHADER_COMPILER::SHADER_COMPILER()
    : SHADER_COMPILER(HelperProgram("vardek-shaderc"), SHADER_COMPILE_TIMEOUT_MILLISECONDS)
{
}

SHADER_COMPILER::SHADER_COMPILER(std::string programPath_, int timeoutMilliseconds, std::string cacheFolder)
    : programPath(std::move(programPath_)), timeoutMilliseconds(timeoutMilliseconds),
      cache(std::make_unique<SHADER_CACHE>(std::move(cacheFolder), programPath))
{
}

SHADER_COMPILER::~SHADER_COMPILER() = default;

bool SHADER_COMPILER::Compile(const std::string& source, bool isVertexShader, COMPILED_SHADER& out,
                              std::string& error)
{
    const std::lock_guard<std::mutex> lock(turn);
    const std::string program = "the shader compiler " + programPath;
    const std::string request = FormatRequest(source, isVertexShader);
    if (cache->Find(request, isVertexShader, out)) return true;
    for (;;)
    {
        const bool fresh = !process;
        if (fresh)
        {
            process = std::make_unique<CHILD_PROCESS>();
            std::string failure;
            if (!process->Start(programPath, failure))
            {
                process.reset();
                error = "could not start " + program + ": " + failure;
                return false;
            }
        }
        COMPILED_SHADER shader;
        std::string text;
        const EXCHANGE exchange = process->Exchange(
            request,
            [&](const std::string& output)
            { return ParseAnswer(output, shader, text) != ANSWER::INCOMPLETE; },
            timeoutMilliseconds, OUTPUT_LIMIT);
        const ANSWER answer = ParseAnswer(exchange.output, shader, text);
        if (exchange.complete && answer == ANSWER::FAILED)
        {
            error = text;
            return false;
        }
        if (exchange.complete && answer == ANSWER::COMPILED && shader.isVertexShader == isVertexShader)
        {
            cache->Keep(request, exchange.output);
            out = std::move(shader);
            return true;
        }
        process.reset();
        // A program that had compiled other shaders before may have been left damaged by one of them (or
        // have died since): only a fresh one's failure is this source's. A hang is not worth a second wait.
        if (fresh || exchange.timedOut)
        {
            error = ProgramFailure(program, exchange, answer, text, timeoutMilliseconds);
            return false;
        }
    }
}
