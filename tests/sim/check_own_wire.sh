#!/bin/sh
# The virtual camera is an independent peer of the client: it shares the file formats (a file
# format is a contract both sides keep) but encodes and decodes the wire with code of its own, so
# that a fault in a shared function cannot pass the tests that compare the two. Lists every
# client header the camera's sources include beyond the file formats'.
top=${1:?usage: check_own_wire.sh SOURCE_FOLDER}
allowed='wiresession.h packetrecording.h packetlist.h linefile.h filewriter.h'
status=0
for header in "$top"/camera/*.h; do
    name=$(basename "$header")
    case " $allowed " in *" $name "*) continue ;; esac
    found=$(grep -ln "#include \"$name\"" "$top"/sim/*.cpp "$top"/sim/*.h 2>/dev/null)
    if [ -n "$found" ]; then
        echo "the virtual camera takes $name from the client:" $found
        status=1
    fi
done
exit $status
