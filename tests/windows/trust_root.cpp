// Adds a certificate authority to the trusted roots of the current user, for the online runs of
// the Windows program under Wine: `trust_root <certificate.der>`. The program itself trusts the
// system's store alone; this puts the runs' throw-away authority there, in the test prefix only.
// (On Windows, the same step asks the user to confirm; it is never part of the product.)

#include <windows.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        std::printf("usage: trust_root <certificate.der>\n");
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot open the certificate (error %lu)\n", GetLastError());
        return 1;
    }
    std::vector<BYTE> der(65536);
    DWORD size = 0;
    const BOOL read = ReadFile(file, der.data(), DWORD(der.size()), &size, nullptr);
    CloseHandle(file);
    if (!read || size == 0 || size == der.size()) {
        std::printf("cannot read the certificate\n");
        return 1;
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (!store) {
        std::printf("cannot open the current user's root store (error %lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        std::printf("the certificate was not added (error %lu)\n", error);
        return 1;
    }
    std::printf("trusted\n");
    return 0;
}
