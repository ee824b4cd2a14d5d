/*
 * Routes design-time message text to the handler installed by SetDesignMessageHandler, or, with
 * none set, to MessageBoxText on Windows and to stderr elsewhere.
 */
#include "framework/Component.h"
#ifdef _WIN32
#include "win32/uProcess.h"
#else
#include <cstdio>
#endif

namespace {
void (*GDesignMessageHandler)(const std::string&) = nullptr;
}

void SetDesignMessageHandler(void (*handler)(const std::string& text)) { GDesignMessageHandler = handler; }

void ShowDesignMessage(const std::string& text) {
    if (GDesignMessageHandler) {
        GDesignMessageHandler(text);
        return;
    }
#ifdef _WIN32
    MessageBoxText(nullptr, text, "", MB_OK);
#else
    std::fprintf(stderr, "%s\n", text.c_str());
#endif
}
