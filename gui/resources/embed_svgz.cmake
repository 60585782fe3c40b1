# cmake -DNAME=<c identifier> -DSVG=<svg source> -DSVGZ=<compressed svg> -DOUT_C=<file> -DOUT_H=<file> -P embed_svgz.cmake
# Writes the compressed SVG (the SVG text with a terminating zero byte,
# compressed) as a C array, with the inflated size beside it.
file(SIZE "${SVG}" svg_size)
math(EXPR inflated_size "${svg_size} + 1")
file(READ "${SVGZ}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR compressed_size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n  " bytes "${bytes}")
file(WRITE "${OUT_C}.tmp"
"/* Generated from ${SVG}; do not edit. */\n#include \"${NAME}.h\"\n\n"
"const unsigned char ${NAME}_data[${compressed_size}] = {\n  ${bytes}\n};\n"
"const size_t ${NAME}_size = ${compressed_size};\n"
"const size_t ${NAME}_inflated_size = ${inflated_size};\n")
file(WRITE "${OUT_H}.tmp"
"/* Generated from ${SVG}; do not edit. */\n#pragma once\n#include <stddef.h>\n\n"
"#ifdef __cplusplus\nextern \"C\" {\n#endif\n"
"/* The SVG text with a terminating zero byte, compressed (gzip). */\n"
"extern const unsigned char ${NAME}_data[];\n"
"extern const size_t ${NAME}_size;\n"
"/* Bytes after inflating, the terminating zero byte included. */\n"
"extern const size_t ${NAME}_inflated_size;\n"
"#ifdef __cplusplus\n}\n#endif\n")
file(COPY_FILE "${OUT_C}.tmp" "${OUT_C}" ONLY_IF_DIFFERENT)
file(COPY_FILE "${OUT_H}.tmp" "${OUT_H}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT_C}.tmp" "${OUT_H}.tmp")
