// The application instance's command-line splitter on arbitrary lines.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/system.h"
#include "runtime/app_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string line(reinterpret_cast<const char*>(data), size);
    line = line.substr(0, line.find('\0'));
    platform::SetCommandLine(line);
    CAppInstance instance(nullptr, nullptr, nullptr, 1);
    std::size_t total = 0;
    for (int i = 0; i < CAppInstance::GetArgCount(); ++i) total += CAppInstance::GetArg(i).size();
    if (total > line.size()) __builtin_trap();  // arguments are pieces of the line
    return 0;
}
