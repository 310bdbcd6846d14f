#include "runtime/app_instance.h"

#include <cstring>

#include "graphics/surface/tables/blend_tables.h"
#include "platform/kernel/system.h"
#include "platform/shell/shell.h"
#include "runtime/thread.h"

CAppInstance* CAppInstance::s_Instance = nullptr;

CAppInstance::CAppInstance(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR cmdLine, int cmdShow)
    : m_hInstance(hInstance), m_hPrevInstance(hPrevInstance), m_CmdLine(cmdLine), m_CmdShow(cmdShow)
{
    _ParseCommandLine();
    s_Instance = this;
    InitCommonControls();
    CAppCallbacks::GetInstance()->RunStartup();
    BuildBlendTables();
}

CAppInstance::~CAppInstance()
{
    CThreadRegistry::GetInstance()->WaitAllEnded();
    CAppCallbacks::GetInstance()->RunShutdown();
    s_Instance = nullptr;
    m_Args.clear();
}

HINSTANCE CAppInstance::GetHInstance() { return s_Instance->m_hInstance; }
HINSTANCE CAppInstance::GetHPrevInstance() { return s_Instance->m_hPrevInstance; }
LPSTR CAppInstance::GetCmdLine() { return s_Instance->m_CmdLine; }
int CAppInstance::GetCmdShow() { return s_Instance->m_CmdShow; }
int CAppInstance::GetArgCount() { return static_cast<int>(s_Instance->m_Args.size()); }

std::string CAppInstance::GetArg(int index)
{
    if (static_cast<unsigned>(index) >= s_Instance->m_Args.size()) return std::string();
    return s_Instance->m_Args[static_cast<unsigned>(index)];
}

// Splits the full command line (program path included). Only the blank separates, exactly one blank
// is consumed after each token (two blanks make an empty argument), and a token that opens with a
// double quote runs to a quote followed by a blank or the end of the line.
void CAppInstance::_ParseCommandLine()
{
    m_Args.clear();
    const char* p = GetCommandLineA();
    if (p == nullptr) return;
    while (*p != '\0') {
        if (*p == '"') {
            const char* start = p + 1;
            const char* close = nullptr;
            for (const char* q = start; *q != '\0';) {
                if (*q == '"') {
                    if (q[1] == ' ' || q[1] == '\0') {
                        close = q;
                        break;
                    }
                    q += 2;  // the quote stays in the token; the character after it is not a quote test
                    continue;
                }
                ++q;
            }
            if (close == nullptr) {
                m_Args.emplace_back(p);  // unterminated: the opening quote stays, to the end of the line
                break;
            }
            m_Args.emplace_back(start, close);
            p = close + 1;
        } else {
            const char* end = std::strchr(p, ' ');
            if (end == nullptr) end = p + std::strlen(p);
            m_Args.emplace_back(p, end);
            p = end;
        }
        if (*p == ' ') ++p;
    }
}
