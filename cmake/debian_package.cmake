# The Debian package, made by `cpack` in a build folder (see scripts/package). It holds what
# `cmake --install` installs: the program, its menu entry, icons, description and manual pages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nubrelo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Nubrelo developers <nubrelo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "e-mail address book for Japanese users")
set(CPACK_PACKAGE_DESCRIPTION
    "Nubrelo keeps e-mail addresses with names, readings in kana and groups in one book file, \
lists and searches them, and hands a chosen list of addresses to the mail program: as a new \
message, pasted into an open message, or copied. It imports and exports CSV files and can work \
on a book shared by another installation.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the binary itself; Qt's platform plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-noto-cjk, qt6-translations-l10n, xdg-utils")

include(CPack)
