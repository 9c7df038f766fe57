/* Writes a PNG again with its rows unfiltered: the same pixels, the same colour type and depth,
 * a slightly larger file that decodes several times faster, as no row has to be reconstructed from
 * its neighbours. The bundle's pictures are written so at build time: the home screen draws
 * several of them before its first frame.
 *   png-unfiltered IN.png OUT.png
 * The palette, transparency, background, gamma, colour space and pixel size chunks are kept; text
 * and time chunks are not. On an error it says why, writes nothing and exits 1. */
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

struct files {
    FILE *in, *out;
    png_structp reader, writer;
    png_infop read_info, write_info;
};

static void close_all(struct files *f) {
    if (f->reader) png_destroy_read_struct(&f->reader, &f->read_info, NULL);
    if (f->writer) png_destroy_write_struct(&f->writer, &f->write_info);
    if (f->in) fclose(f->in);
    if (f->out) fclose(f->out);
    f->reader = f->writer = NULL;
    f->in = f->out = NULL;
}

static void copy_ancillary(png_structp r, png_infop ri, png_structp w, png_infop wi) {
    png_colorp palette;
    int entries;
    if (png_get_PLTE(r, ri, &palette, &entries)) png_set_PLTE(w, wi, palette, entries);
    png_bytep alpha;
    int alphas;
    png_color_16p transparent;
    if (png_get_tRNS(r, ri, &alpha, &alphas, &transparent)) png_set_tRNS(w, wi, alpha, alphas, transparent);
    png_color_16p background;
    if (png_get_bKGD(r, ri, &background)) png_set_bKGD(w, wi, background);
    png_fixed_point gamma;
    if (png_get_gAMA_fixed(r, ri, &gamma)) png_set_gAMA_fixed(w, wi, gamma);
    int intent;
    if (png_get_sRGB(r, ri, &intent)) png_set_sRGB(w, wi, intent);
    png_fixed_point wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM_fixed(r, ri, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by)) {
        png_set_cHRM_fixed(w, wi, wx, wy, rx, ry, gx, gy, bx, by);
    }
    png_uint_32 xres, yres;
    int unit;
    if (png_get_pHYs(r, ri, &xres, &yres, &unit)) png_set_pHYs(w, wi, xres, yres, unit);
}

static int fail(struct files *f, const char *in, const char *out) {
    fprintf(stderr, "png-unfiltered: %s could not be rewritten\n", in);
    int written = f->out != NULL;
    close_all(f);
    if (written) remove(out);
    return 1;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: png-unfiltered IN.png OUT.png\n");
        return 2;
    }
    struct files f = {0};
    if (!(f.in = fopen(argv[1], "rb"))) {
        perror(argv[1]);
        return 1;
    }
    f.reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    f.read_info = f.reader ? png_create_info_struct(f.reader) : NULL;
    f.writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    f.write_info = f.writer ? png_create_info_struct(f.writer) : NULL;
    if (!f.read_info || !f.write_info) {
        fprintf(stderr, "png-unfiltered: out of memory\n");
        close_all(&f);
        return 1;
    }
    /* libpng reports an error by jumping back here, from the reader or the writer. */
    if (setjmp(png_jmpbuf(f.reader))) return fail(&f, argv[1], argv[2]);
    if (setjmp(png_jmpbuf(f.writer))) return fail(&f, argv[1], argv[2]);
    png_init_io(f.reader, f.in);
    png_read_png(f.reader, f.read_info, PNG_TRANSFORM_IDENTITY, NULL);
    png_uint_32 width, height;
    int depth, colour, interlace, compression, filter;
    png_get_IHDR(f.reader, f.read_info, &width, &height, &depth, &colour, &interlace, &compression, &filter);

    if (!(f.out = fopen(argv[2], "wb"))) {
        perror(argv[2]);
        close_all(&f);
        return 1;
    }
    png_init_io(f.writer, f.out);
    png_set_IHDR(f.writer, f.write_info, width, height, depth, colour, interlace, compression, filter);
    copy_ancillary(f.reader, f.read_info, f.writer, f.write_info);
    png_set_filter(f.writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(f.writer, 9);
    png_set_rows(f.writer, f.write_info, png_get_rows(f.reader, f.read_info));
    png_write_png(f.writer, f.write_info, PNG_TRANSFORM_IDENTITY, NULL);
    int failed = fclose(f.out) != 0;
    f.out = NULL;
    close_all(&f);
    if (failed) {
        perror(argv[2]);
        remove(argv[2]);
        return 1;
    }
    return 0;
}
