// The script file reader on arbitrary bytes: as a whole file, behind a valid magic, and as a
// well-formed script built from the bytes and then cut or damaged. Scripts
// that load are written back and read again, and run on translators that answer what the commands
// say, so arbitrary command graphs go through the runner.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adv/adv_command_control.h"
#include "adv/adv_script_format.h"

namespace {

class Factory : public IAdvTranslatorFactory, public IAdvTranslator {
public:
    explicit Factory(CAdvCommandControl& control) : m_Control(control) {}
    IAdvTranslator* Create(int kind) override { return kind % 5 == 0 ? nullptr : this; }
    void Release(IAdvTranslator*) override {}
    int Execute(CAdvCommand* command) override
    {
        const int result = command->m_Ints[0] & 7;
        if (result == ADVRESULT_JUMPED) m_Control.SetCurrent(m_Control.GetLinkId(command->m_Ints[1] & 15, command->m_Id));
        if (command->m_Ints[2] == 77) m_Control.Clear();  // a translator that drops the script under the runner
        return result;
    }

private:
    CAdvCommandControl& m_Control;
};

void Check(const std::uint8_t* data, std::size_t size)
{
    CAdvCommandControl control;
    if (!control.LoadFromMemory(data, size)) {
        if (control.GetCount() != 0 || control.GetCurrentCommand()) __builtin_trap();
        return;
    }
    const std::string image = control.SaveToMemory();
    CAdvCommandControl again;
    if (!again.LoadFromMemory(image.data(), image.size()) || again.SaveToMemory() != image) __builtin_trap();

    Factory factory(control);
    control.SetFactory(&factory);
    int lastId = 0;
    for (int call = 0; call < 3 && control.Execute(&lastId); ++call) {
    }
}

// A well-formed script built from the input (up to 16 commands with small ids, so that next ids and
// links meet), then cut or damaged where the input's last bytes say.
std::string Synthesize(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return std::string();
    CAdvCommandControl control;
    const std::size_t count = data[0] % 17;
    std::size_t pos = 1;
    for (std::size_t n = 0; n < count && pos + 8 <= size; ++n, pos += 8) {
        const std::uint8_t* c = data + pos;
        CAdvCommand command;
        command.m_Id = c[0] % 12;
        command.m_NextId = c[1] % 12;
        command.m_Links[c[2] & 15] = c[3] % 12;
        command.m_Kind = c[4];
        command.m_Ints[0] = c[5];
        command.m_Ints[1] = c[6];
        command.m_Ints[2] = c[7] == 0xFF ? 77 : 0;
        command.m_Strings[c[7] & 31] = std::string(c[7] >> 5, 'a');
        control.AddCommand(command);
    }
    std::string image = control.SaveToMemory();
    const std::size_t cut = (static_cast<std::size_t>(data[size - 2]) << 8 | data[size - 1]) % (image.size() * 2 + 1);
    if (cut < image.size()) image.resize(cut);
    else if (cut - image.size() < image.size()) image[cut - image.size()] ^= static_cast<char>(data[size - 1] | 1);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Check(data, size);
    std::string withMagic(adv_script_format::Magic, adv_script_format::MagicSize);
    withMagic.append(reinterpret_cast<const char*>(data), size);
    Check(reinterpret_cast<const std::uint8_t*>(withMagic.data()), withMagic.size());
    const std::string synthesized = Synthesize(data, size);
    Check(reinterpret_cast<const std::uint8_t*>(synthesized.data()), synthesized.size());
    return 0;
}
