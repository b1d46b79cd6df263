// Message services shared by the library's own modules; not part of the
// public interface.
#pragma once

// Prints a caller's menu title or prompt, a format without arguments, as
// ordinary output.
void print_own_format(const char *format);
