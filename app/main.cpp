// Tessaro: estimated frame rates for the games on this PC.

#include "startup.h"

int main(int argc, char **argv)
{
    return main_startup::start(argc, argv, [] { return AppContext::production(); });
}
