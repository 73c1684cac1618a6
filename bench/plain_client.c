/* The plain C client of bench_tool_jobs: the tool's five everyday jobs done the simplest fast way,
 * against the same replay camera, so the tool can be measured against a floor.
 *
 *   bench_plain_client PORT ls
 *   bench_plain_client PORT get NAME          (the file to standard output)
 *   bench_plain_client PORT call COUNT        (register reads 0 .. COUNT-1)
 *   bench_plain_client PORT frame FILE.png
 *   bench_plain_client PORT stream COUNT      (tracking packets as CSV)
 *   bench_plain_client PORT version           (only the join: the fixed cost)
 *
 * One thread, blocking read() into a 64 KiB buffer, stdio for the output, libpng for the PNG.
 * Each job does what the tool does on the line: the idle step and "DM 0" when it joins the
 * camera, then the idle step before every command; it prints what the tool prints. It does not
 * check replies beyond what it needs to find its way through them: on anything unexpected it
 * stops with status 1.
 */
#include <png.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static int port = -1;
static unsigned char buffer[1 << 16];
static size_t have, used;

static void die(const char *what)
{
    fprintf(stderr, "plain client: %s\n", what);
    exit(1);
}

static int next(void)
{
    if (used == have) {
        const ssize_t n = read(port, buffer, sizeof buffer);
        if (n <= 0)
            die("the line ended");
        have = (size_t)n;
        used = 0;
    }
    return buffer[used++];
}

static void put(const char *text, size_t size)
{
    if (write(port, text, size) != (ssize_t)size)
        die("write");
}

static void expect(const char *text)
{
    for (; *text; ++text) {
        if (next() != (unsigned char)*text)
            die("unexpected reply");
    }
}

/* A line up to its CR, without it; returns its length. */
static size_t line(char *text, size_t size)
{
    size_t n = 0;
    for (int c; (c = next()) != '\r';) {
        if (n + 1 >= size)
            die("line too long");
        text[n++] = (char)c;
    }
    text[n] = 0;
    return n;
}

/* Three NUL bytes and GV; the camera's answer ends with its banner and the prompt. */
static void idle(void)
{
    static const char echo[] = ":ACK\rTrakeye v1.02\r:";
    const size_t length = sizeof echo - 1;
    put("\0\0\0\rGV\r", 7);
    size_t matched = 0;
    while (matched < length) {
        const int c = next();
        if (c == (unsigned char)echo[matched])
            ++matched;
        else
            matched = c == ':' ? 1 : 0;
    }
}

static void command(const char *text)
{
    idle();
    put(text, strlen(text));
    expect("ACK\r");
}

static void attach(const char *path)
{
    port = open(path, O_RDWR | O_NOCTTY);
    if (port < 0)
        die("cannot open the port");
    struct termios mode;
    tcgetattr(port, &mode);
    cfmakeraw(&mode);
    cfsetspeed(&mode, B230400);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(port, TCSANOW, &mode);
    command("DM 0\r");
    expect(":");
}

/* "NAME        " ATTRS SIZE  ->  NAME<tab>SIZE<tab>ATTRS (no size for a directory) */
static void ls(void)
{
    char text[256];
    command("LS\r");
    for (;;) {
        if (next() == ':')
            return;
        --used; /* the line's first byte, given back */
        line(text, sizeof text);
        char *name = strchr(text, '"');
        if (!name || strlen(name) < 21 || name[13] != '"')
            die("wrong entry");
        ++name;
        int end = 12;
        while (end > 0 && name[end - 1] == ' ')
            --end;
        const char *attributes = name + 13;
        while (*attributes == ' ')
            ++attributes;
        char *rest;
        const unsigned long size = strtoul(attributes + 6, &rest, 10);
        if (memchr(attributes, 'D', 6))
            printf("%.*s\t\t%.6s\n", end, name, attributes);
        else
            printf("%.*s\t%lu\t%.6s\n", end, name, size, attributes);
    }
}

static void get(const char *name)
{
    char text[256];
    snprintf(text, sizeof text, "PR \"%s\"\r", name);
    command(text);
    line(text, sizeof text);
    unsigned long left = strtoul(text, NULL, 10);
    while (left > 0) {
        if (used == have)
            next(), --used;
        size_t n = have - used;
        if (n > left)
            n = left;
        fwrite(buffer + used, 1, n, stdout);
        used += n;
        left -= n;
    }
    expect(":");
}

static void call(int count)
{
    char text[64];
    for (int address = 0; address < count; ++address) {
        snprintf(text, sizeof text, "CR %d\r", address);
        command(text);
        line(text, sizeof text);
        expect(":");
        printf("%s\n", text);
    }
}

static void frame(const char *path)
{
    enum { width = 640, height = 480 };
    static unsigned short pixels[width * height];
    static unsigned char rows[height][width * 3];
    command("SF 0 0\r");
    for (int x = 0; x < width; ++x) {
        expect("DAT: ");
        for (int y = 0; y < height; ++y) {
            const int low = next();
            pixels[y * width + x] = (unsigned short)(low | next() << 8);
        }
        expect("\r");
    }
    expect(":");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned v = pixels[y * width + x];
            rows[y][3 * x] = (unsigned char)((v >> 11) * 255 / 31);
            rows[y][3 * x + 1] = (unsigned char)(((v >> 5) & 63) * 255 / 63);
            rows[y][3 * x + 2] = (unsigned char)((v & 31) * 255 / 31);
        }
    }
    FILE *file = fopen(path, "wb");
    if (!file)
        die("cannot write the image");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)))
        die("libpng");
    png_init_io(png, file);
    png_set_compression_level(png, 4); /* the tool's default */
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, rows[y]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    if (fclose(file) != 0)
        die("cannot write the image");
}

static void stream(long count)
{
    char text[256];
    command("TC\r");
    printf("mx,my,x1,y1,x2,y2,pixels,confidence\n");
    for (long printed = 0; printed < count;) {
        line(text, sizeof text);
        if (text[0] != 'T')
            continue;
        char *cursor = text + 1;
        long values[8];
        for (int i = 0; i < 8; ++i)
            values[i] = strtol(cursor, &cursor, 10);
        printf("%ld,%ld,%ld,%ld,%ld,%ld,%ld,%ld\n", values[0], values[1], values[2], values[3], values[4],
               values[5], values[6], values[7]);
        ++printed;
    }
    idle();
}

int main(int argc, char **argv)
{
    if (argc < 3)
        die("usage: bench_plain_client PORT ls|get NAME|call COUNT|frame FILE|stream COUNT");
    attach(argv[1]);
    const char *job = argv[2];
    if (strcmp(job, "ls") == 0)
        ls();
    else if (strcmp(job, "get") == 0 && argc == 4)
        get(argv[3]);
    else if (strcmp(job, "call") == 0 && argc == 4)
        call(atoi(argv[3]));
    else if (strcmp(job, "frame") == 0 && argc == 4)
        frame(argv[3]);
    else if (strcmp(job, "stream") == 0 && argc == 4)
        stream(atol(argv[3]));
    else if (strcmp(job, "version") == 0)
        printf("1.02\n");
    else
        die("unknown job");
    if (fflush(stdout) != 0)
        die("standard output");
    tcdrain(port);
    close(port);
    return 0;
}
