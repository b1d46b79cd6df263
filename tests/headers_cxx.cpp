// Every public header, together, in a C++17 translation unit.
#include "qor.h"
#include "qorresrc.h"
#include "qorcty.h"
#include "qorgrd.h"
#include "qorupa.h"
#include "qorraw.h"

#include <string>

int main() {
    Date d{};
    DATE_init(&d);
    RES_defobj def{};
    RES_fill_obj(&def, "message", "qormess", "me", CV_mess, nullptr, nullptr);
    std::string name = def.def;
    return (name == "message" && RES_cmd_position(def.cmd) == 0 && d.year == QOR_MISSING) ? 0 : 1;
}
