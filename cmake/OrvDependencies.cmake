# Third-party libraries. On the host they come from Debian's i386 -dev
# packages; for win32 from the prefix that scripts/deps.sh cross-builds
# (ORV_DEPS_PREFIX, passed in by the toolchain file).
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_library(OGG_LIBRARY NAMES ogg REQUIRED)
find_library(VORBIS_LIBRARY NAMES vorbis REQUIRED)
find_library(VORBISFILE_LIBRARY NAMES vorbisfile REQUIRED)
find_path(VORBIS_INCLUDE_DIR vorbis/vorbisfile.h REQUIRED)

add_library(orv_vorbis INTERFACE)
target_include_directories(orv_vorbis INTERFACE ${VORBIS_INCLUDE_DIR})
target_link_libraries(orv_vorbis INTERFACE ${VORBISFILE_LIBRARY} ${VORBIS_LIBRARY} ${OGG_LIBRARY} m)
target_compile_definitions(orv_vorbis INTERFACE OV_EXCLUDE_STATIC_CALLBACKS)

# Vorbis encoding, for tools and tests that make Ogg Vorbis data.
find_library(VORBISENC_LIBRARY NAMES vorbisenc REQUIRED)
add_library(orv_vorbisenc INTERFACE)
target_include_directories(orv_vorbisenc INTERFACE ${VORBIS_INCLUDE_DIR})
target_link_libraries(orv_vorbisenc INTERFACE ${VORBISENC_LIBRARY} ${VORBIS_LIBRARY} ${OGG_LIBRARY} m)
