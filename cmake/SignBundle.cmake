# Signs a bundle with this system's code-signature manifest, sealing its executable and the code it
# loads, so that the Dock-tile service's client requirement (`identifier "<bundle identifier>"`)
# admits it. Arguments: BUNDLE (the .app folder), FILES (bundle-relative, the executable first),
# IDENTIFIER.
set(ZELMAR_SEALED "")
foreach(file IN LISTS FILES)
    file(SHA256 "${BUNDLE}/${file}" digest)
    if(ZELMAR_SEALED)
        string(APPEND ZELMAR_SEALED ",\n")
    endif()
    string(APPEND ZELMAR_SEALED "    \"${file}\": \"${digest}\"")
endforeach()
file(WRITE "${BUNDLE}/Contents/_CodeSignature/standin.json"
    "{\n  \"identifier\": \"${IDENTIFIER}\",\n  \"platformIdentifier\": 0,\n  \"anchor\": \"adhoc\",\n"
    "  \"files\": {\n${ZELMAR_SEALED}\n  }\n}\n")
