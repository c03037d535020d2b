#include "cli_context.h"

#include "resources.h"
#include "startup.h"
#include "platform/startup_platform.h"

namespace main_startup {

cli::Context cli_context(int argc, char **argv)
{
    const std::string program = startup_platform::program_dir(argc > 0 ? argv[0] : nullptr);
    cli::Context context;
    context.data_dir = [program] {
        const QString dir = find_resource_dir(QString::fromStdString(program));
        set_resource_dir(dir);
        return resource_path(QStringLiteral("data"));
    };
    context.stored_language = [] { return stored_language(); };
    return context;
}

} // namespace main_startup
