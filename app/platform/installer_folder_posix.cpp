// The installer folder where there is no Windows security model: mode 0700, owned by us, and a
// real directory rather than a symbolic link.

#include "installer_folder.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace installer_folder {

std::string prepare(const std::string &path)
{
    if (path.empty())
        return "the installer folder has no path";
    if (mkdir(path.c_str(), 0700) == 0)
        return std::string();
    if (errno != EEXIST)
        return "creating the installer folder " + path + " failed: " + std::strerror(errno);
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0)
        return "reading the installer folder " + path + " failed: " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return "the installer folder " + path + " is a link or not a folder";
    if (info.st_uid != geteuid())
        return "the installer folder " + path + " belongs to another user";
    if ((info.st_mode & 077) != 0)
        return "the installer folder " + path + " is open to other users";
    return std::string();
}

} // namespace installer_folder
