# Signs a bundle with this system's code-signature manifest, sealing its executable, so that the
# Dock-tile service's client requirement (`identifier "<bundle identifier>"`) admits it.
# Arguments: BUNDLE (the .app folder), EXECUTABLE (bundle-relative), IDENTIFIER.
file(SHA256 "${BUNDLE}/${EXECUTABLE}" ZELMAR_EXECUTABLE_DIGEST)
file(WRITE "${BUNDLE}/Contents/_CodeSignature/standin.json"
    "{\n  \"identifier\": \"${IDENTIFIER}\",\n  \"platformIdentifier\": 0,\n  \"anchor\": \"adhoc\",\n"
    "  \"files\": {\n    \"${EXECUTABLE}\": \"${ZELMAR_EXECUTABLE_DIGEST}\"\n  }\n}\n")
