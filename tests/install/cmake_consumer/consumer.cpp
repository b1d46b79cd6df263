// A C++ program of the suite, built against the installed CMake package.
#include <qor.h>
#include <qorresrc.h>

#include <string>

int main() {
    Domain dom;
    DOM_init(&dom);
    return std::string(QOR_version()) == "5.60.4-LINUX-X11" && dom.nx == QOR_MISSING ? 0 : 1;
}
