/*
 * Turns QImage pictures into JPEG streams and back in memory, and sorts incoming bytes into JPEG,
 * bitmap or neither by how they begin. EncodeJpeg and DecodeJpeg each own the libjpeg state, the
 * error record and the result, and hand pointers to a worker that calls the library. The worker
 * answers with a bool, and the owner then destroys the libjpeg state whether the work succeeded or
 * not. Failures reach callers as an empty array or a null image.
 */
#include "PictureJpeg.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

// libjpeg's errors end in a jump back to the call that started the work; its warnings (corrupt
// or missing data it papered over) are counted instead of printed.
struct TJpegErrors {
    // Must stay the first member: the callbacks get only info->err, a pointer to Manager, and cast
    // it to the whole TJpegErrors.
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
    int Warnings = 0;
};

// libjpeg requires that error_exit does not return, so the jump makes setjmp in the worker return
// 1 and the worker answer false.
void ErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<TJpegErrors*>(info->err)->Jump, 1);
}

// Negative levels are warnings; zero and above are trace messages, which are ignored.
void EmitMessage(j_common_ptr info, int level) {
    if (level < 0)
        ++reinterpret_cast<TJpegErrors*>(info->err)->Warnings;
}

void OutputMessage(j_common_ptr) {}

void UseErrors(TJpegErrors& errors) {
    // Fills in all the default handlers, so it has to come before the replacements below.
    jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = ErrorExit;
    errors.Manager.emit_message = EmitMessage;
    errors.Manager.output_message = OutputMessage;
}

// The work between the jump's target and libjpeg's calls holds no C++ object of its own: the
// picture and the stream belong to the caller, so a jump skips no destructor.
bool DecodeInto(jpeg_decompress_struct* info, TJpegErrors* errors, const QByteArray* jpeg,
                QImage* picture) {
    if (setjmp(errors->Jump))
        return false;
    jpeg_create_decompress(info);
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(jpeg->constData()),
                 static_cast<unsigned long>(jpeg->size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK)
        return false;
    // Set after the header is read, which picks a default, and before decompression starts. A grey
    // picture is expanded to RGB; a CMYK one ends in ErrorExit.
    info->out_color_space = JCS_RGB;
    jpeg_start_decompress(info);
    if (info->output_components != 3)
        return false;
    *picture = QImage(int(info->output_width), int(info->output_height), QImage::Format_RGB888);
    if (picture->isNull())
        return false;
    // Rows are fetched through scanLine because QImage pads each to a multiple of four bytes: 5
    // pixels take 15 bytes but occupy 16.
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = picture->scanLine(int(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    // A truncated stream still decodes to full size with filler and only a warning, so one warning
    // is enough to refuse the picture.
    return errors->Warnings == 0;
}

bool EncodeInto(jpeg_compress_struct* info, TJpegErrors* errors, const QImage* rgb,
                unsigned char** buffer, unsigned long* size) {
    if (setjmp(errors->Jump))
        return false;
    jpeg_create_compress(info);
    jpeg_mem_dest(info, buffer, size);
    info->image_width = JDIMENSION(rgb->width());
    info->image_height = JDIMENSION(rgb->height());
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    // Needs in_color_space already set, as the defaults depend on it.
    jpeg_set_defaults(info);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgb->constScanLine(int(info->next_scanline)));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& picture) {
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    // Zeroed so that the destroy call below also works when creation itself failed.
    jpeg_compress_struct info{};
    TJpegErrors errors;
    UseErrors(errors);
    info.err = &errors.Manager;
    // A null buffer makes jpeg_mem_dest allocate the memory, which this function then has to free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = EncodeInto(&info, &errors, &rgb, &buffer, &size);
    jpeg_destroy_compress(&info);
    QByteArray jpeg;
    if (ok && buffer)
        jpeg = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return jpeg;
}

QImage DecodeJpeg(const QByteArray& jpeg) {
    if (PictureFormat(jpeg) != TPictureFormat::Jpeg)
        return {};
    jpeg_decompress_struct info{};
    TJpegErrors errors;
    UseErrors(errors);
    info.err = &errors.Manager;
    QImage picture;
    const bool ok = DecodeInto(&info, &errors, &jpeg, &picture);
    jpeg_destroy_decompress(&info);
    return ok ? picture : QImage();
}

QImage StoredPicture(const QByteArray& stored) {
    if (PictureFormat(stored) == TPictureFormat::Jpeg)
        return DecodeJpeg(stored);
    return QImage::fromData(stored);
}

TPictureFormat PictureFormat(const QByteArray& data) {
    if (data.startsWith("\xFF\xD8\xFF"))
        return TPictureFormat::Jpeg;
    if (data.startsWith("BM"))
        return TPictureFormat::Bitmap;
    return TPictureFormat::Unknown;
}

QImage ReadPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    switch (PictureFormat(data)) {
    case TPictureFormat::Jpeg:
        return DecodeJpeg(data);
    case TPictureFormat::Bitmap:
        return QImage::fromData(data, "BMP");
    case TPictureFormat::Unknown:
        break;
    }
    return {};
}
