// A resource-only stand-in for a system DLL, planted beside the test driver.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
