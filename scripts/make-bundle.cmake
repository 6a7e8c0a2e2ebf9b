# Lays out Orvane.app's resources: Info.plist, the pictures, exiftool with its Perl library, half_mt.
set(contents ${BUNDLE_DIR}/Contents)
set(res ${contents}/Resources)
file(MAKE_DIRECTORY ${contents}/MacOS ${res})
configure_file(${SOURCE_DIR}/resources/Info.plist.in ${contents}/Info.plist @ONLY)

file(GLOB pictures ${SOURCE_DIR}/resources/*.png)
if(pictures)
  file(COPY ${pictures} DESTINATION ${res})
endif()

# exiftool adds the folder "lib" beside itself to Perl's search path, so the bundle carries
# Debian's Image::ExifTool modules there and runs without the system's copy.
if(NOT EXISTS /usr/bin/exiftool OR NOT EXISTS /usr/share/perl5/Image/ExifTool.pm)
  message(FATAL_ERROR "exiftool is missing: run scripts/install-deps")
endif()
file(MAKE_DIRECTORY ${res}/exiftool/lib/Image ${res}/exiftool/lib/File)
file(COPY /usr/bin/exiftool DESTINATION ${res}/exiftool
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY /usr/share/perl5/Image/ExifTool.pm /usr/share/perl5/Image/ExifTool DESTINATION ${res}/exiftool/lib/Image)
file(COPY /usr/share/perl5/File/RandomAccess.pm DESTINATION ${res}/exiftool/lib/File)

if(NOT EXISTS /usr/bin/half_mt)
  message(FATAL_ERROR "half_mt is missing: run scripts/install-deps")
endif()
file(COPY /usr/bin/half_mt DESTINATION ${res}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
