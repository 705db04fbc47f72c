#include "process/crash_dumps.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace roomdesk {

#ifdef _WIN32

namespace {

// Of the Windows SDK's werapi.h, which mingw-w64's lacks.
constexpr DWORD kWerNoHeap = 0x1;  // WER_FAULT_REPORTING_FLAG_NOHEAP
constexpr DWORD kWerNoUi = 0x20;   // WER_FAULT_REPORTING_NO_UI

LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* exception) {
    ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void DisableCrashDumps() {
    ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // Looked up rather than imported: a Windows without error reporting still runs the program.
    using SetFlags = HRESULT(WINAPI*)(DWORD);
    if (HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll")) {
        if (auto setFlags = reinterpret_cast<SetFlags>(
                reinterpret_cast<void*>(::GetProcAddress(kernel, "WerSetFlags")))) {
            setFlags(kWerNoHeap | kWerNoUi);
        }
    }
    ::SetUnhandledExceptionFilter(EndAtOnce);
}

#else

void DisableCrashDumps() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

#endif

}  // namespace roomdesk
