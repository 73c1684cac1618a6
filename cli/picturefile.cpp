#include "picturefile.h"

#include "imagewritermodule.h"
#include "pnglibrary.h"
#include "rgb565.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int defaultPngLevel = 4; // about 2.5 times faster than zlib's default for a few per cent more bytes

// --- PNG through libpng ---

const PngLibrary *libpng = nullptr; // set by savePng() before any other use

// The picture's file: written under a temporary name beside the target, which takes the target's
// name only once the file is complete, so a failed save leaves neither a partial file nor a
// damaged earlier file. It is not synced to disk first: a picture is made again at once, and a
// sync costs more than the whole encoding on a busy disk.
class ReplacingFile
{
public:
    explicit ReplacingFile(const QString &fileName) : target(QFile::encodeName(fileName)) {}
    ~ReplacingFile()
    {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(temporary.constData());
        }
    }
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;

    bool open()
    {
        // A new file gets the usual mode; one that replaces a file keeps that file's mode.
        struct stat existing {};
        const bool replaces = ::stat(target.constData(), &existing) == 0;
        for (int attempt = 0; fd < 0; ++attempt) {
            temporary = target + '.' + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt) + ".tmp";
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && (errno != EEXIST || attempt == 100))
                return fail();
        }
        if (replaces)
            (void)::fchmod(fd, existing.st_mode & 07777);
        return true;
    }
    bool write(const unsigned char *data, size_t size)
    {
        while (size > 0 && errorNumber == 0) {
            const ssize_t written = ::write(fd, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return fail();
            data += written;
            size -= size_t(written);
        }
        return errorNumber == 0;
    }
    bool commit()
    {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
            fail();
            ::unlink(temporary.constData());
            return false;
        }
        return true;
    }
    // The system's reason for the first failure.
    QString errorString() const { return QString::fromLocal8Bit(std::strerror(errorNumber)); }
    bool failed() const { return errorNumber != 0; }

private:
    bool fail()
    {
        if (errorNumber == 0)
            errorNumber = errno != 0 ? errno : EIO;
        return false;
    }

    QByteArray target, temporary;
    int fd = -1;
    int errorNumber = 0;
};

struct PngOutput {
    ReplacingFile *file;
    char message[128];
};

void writePngData(png_structp png, png_bytep data, size_t size)
{
    // After a failed write the rest is left unwritten; the save then fails with the system's reason.
    static_cast<PngOutput *>(libpng->get_io_ptr(png))->file->write(data, size);
}

void flushPngData(png_structp) {}

void onPngError(png_structp png, png_const_charp message)
{
    auto *output = static_cast<PngOutput *>(libpng->get_error_ptr(png));
    qstrncpy(output->message, message, sizeof output->message);
    libpng->longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// libpng's own failures come back through its longjmp to the setjmp here; nothing between the
// two owns a resource.
bool encodePng(png_structp png, png_infop info, const Picture &picture, int level)
{
    if (setjmp(*libpng->set_longjmp_fn(png, ::longjmp, sizeof(jmp_buf))))
        return false;
    libpng->set_compression_level(png, level);
    libpng->set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    libpng->write_info(png, info);
    const size_t stride = size_t(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y)
        libpng->write_row(png, picture.rgb.data() + size_t(y) * stride);
    libpng->write_end(png, info);
    return true;
}

bool savePng(const Picture &picture, const QString &fileName, int level, QString *error)
{
    QString missing;
    libpng = pngLibrary(&missing);
    if (!libpng) {
        *error = QStringLiteral("cannot load libpng: %1").arg(missing);
        return false;
    }
    ReplacingFile file(fileName);
    if (!file.open()) {
        *error = file.errorString();
        return false;
    }
    PngOutput output{&file, "cannot encode the image"};
    png_structp png = libpng->create_write_struct(PNG_LIBPNG_VER_STRING, &output, onPngError, onPngWarning);
    png_infop info = png ? libpng->create_info_struct(png) : nullptr;
    bool encoded = false;
    if (info) {
        libpng->set_write_fn(png, &output, writePngData, flushPngData);
        encoded = encodePng(png, info, picture, level);
    }
    libpng->destroy_write_struct(&png, &info);
    if (file.failed() || !encoded) {
        *error = file.failed() ? file.errorString() : QString::fromLatin1(output.message);
        return false;
    }
    if (file.commit())
        return true;
    *error = file.errorString();
    return false;
}

// --- Every other format through the image writer module ---

struct ImageModule {
    TrakeyeImageFormats formats = nullptr;
    TrakeyeCanWriteImage canWrite = nullptr;
    TrakeyeSaveImage save = nullptr;
    QString error; // why it could not be loaded
};

// Beside the tool in the build tree; installed, in the project's library folder.
const ImageModule &imageModule()
{
    static QMutex mutex;
    static ImageModule module;
    static bool tried = false;
    QMutexLocker lock(&mutex);
    if (tried)
        return module;
    tried = true;
    const QString folder = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral("/trakeye-imagewriter.so");
    void *handle = nullptr;
    for (const QString &path : {folder + name, folder + QStringLiteral("/" TRAKEYE_IMAGE_MODULE_DIR) + name}) {
        if (!QFileInfo::exists(path))
            continue;
        handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            module.error = QString::fromLocal8Bit(dlerror());
        break;
    }
    if (!handle) {
        if (module.error.isEmpty())
            module.error = QStringLiteral("the image writer module trakeye-imagewriter.so is not installed");
        return module;
    }
    module.formats = reinterpret_cast<TrakeyeImageFormats>(dlsym(handle, "trakeyeImageFormats"));
    module.canWrite = reinterpret_cast<TrakeyeCanWriteImage>(dlsym(handle, "trakeyeCanWriteImage"));
    module.save = reinterpret_cast<TrakeyeSaveImage>(dlsym(handle, "trakeyeSaveImage"));
    if (!module.formats || !module.canWrite || !module.save) {
        module = ImageModule{};
        module.error = QStringLiteral("the image writer module trakeye-imagewriter.so is not usable");
    }
    return module;
}

} // namespace

Picture framePicture(const uint16_t *pixels, int width, int height)
{
    Picture picture;
    if (!pixels || width <= 0 || height <= 0)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.resize(size_t(width) * size_t(height) * 3);
    unsigned char *out = picture.rgb.data();
    for (size_t i = 0, count = size_t(width) * size_t(height); i < count; ++i) {
        const Rgb888 rgb = rgb565ToRgb888(pixels[i]);
        *out++ = rgb.red;
        *out++ = rgb.green;
        *out++ = rgb.blue;
    }
    return picture;
}

Picture bitmapPicture(const Trakeye_image_data_t &image)
{
    Picture picture;
    picture.width = 80;
    picture.height = 60;
    picture.rgb.resize(80 * 60 * 3);
    unsigned char *out = picture.rgb.data();
    for (int row = 0; row < 60; ++row) {
        for (int column = 0; column < 80; ++column) {
            const unsigned char level = bitmapBit(image, row, column) ? 255 : 0;
            *out++ = level;
            *out++ = level;
            *out++ = level;
        }
    }
    return picture;
}

bool canWritePictureFormat(const QByteArray &format)
{
    if (format == "png")
        return true;
    const ImageModule &module = imageModule();
    return !format.isEmpty() && module.canWrite && module.canWrite(format.constData());
}

QString writablePictureFormats()
{
    const ImageModule &module = imageModule();
    if (!module.formats)
        return QStringLiteral("png");
    QByteArray text(4096, '\0');
    const int length = module.formats(text.data(), int(text.size()));
    text.truncate(qMin(length, int(text.size()) - 1));
    return QString::fromLatin1(text);
}

bool savePicture(const Picture &picture, const QString &fileName, QString *error, int pngLevel)
{
    const QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (format == "png")
        return savePng(picture, fileName, pngLevel >= 0 && pngLevel <= 9 ? pngLevel : defaultPngLevel, error);
    const ImageModule &module = imageModule();
    if (!module.save) {
        *error = module.error;
        return false;
    }
    if (!module.canWrite(format.constData())) {
        *error = QStringLiteral("unsupported image format \"%1\"").arg(QString::fromLatin1(format));
        return false;
    }
    char reason[512] = {};
    if (module.save(picture.rgb.data(), picture.width, picture.height, QFile::encodeName(fileName).constData(),
                    reason, int(sizeof reason)))
        return true;
    *error = QString::fromLocal8Bit(reason);
    return false;
}
