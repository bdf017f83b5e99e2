/* Xlib's reading of COMPOUND_TEXT, for comparison with the program's own.

   Reads one text a line from standard input, as hexadecimal bytes, and
   writes one answer a line: the result of Xutf8TextPropertyToTextList (0 when
   every character was converted), then the strings it gave in UTF-8 as
   hexadecimal bytes, joined by a zero byte. Needs DISPLAY; reads in the
   C.UTF-8 locale. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    if (!setlocale(LC_ALL, "C.UTF-8") || !XSupportsLocale()) {
        fputs("Xlib does not support the C.UTF-8 locale\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fputs("no X display\n", stderr);
        return 2;
    }
    const Atom compoundText = XInternAtom(display, "COMPOUND_TEXT", False);

    static char line[1 << 16];
    static unsigned char bytes[1 << 15];
    while (fgets(line, sizeof line, stdin)) {
        size_t length = 0;
        unsigned int byte;
        for (const char *c = line; length < sizeof bytes && sscanf(c, "%2x", &byte) == 1; c += 2)
            bytes[length++] = (unsigned char)byte;

        XTextProperty property;
        property.value = bytes;
        property.encoding = compoundText;
        property.format = 8;
        property.nitems = length;
        char **list = NULL;
        int count = 0;
        const int result = Xutf8TextPropertyToTextList(display, &property, &list, &count);
        printf("%d ", result);
        for (int i = 0; result >= 0 && i < count; ++i) {
            if (i > 0)
                fputs("00", stdout);
            for (const unsigned char *c = (const unsigned char *)list[i]; *c; ++c)
                printf("%02x", *c);
        }
        putchar('\n');
        if (list)
            XFreeStringList(list);
    }
    fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
