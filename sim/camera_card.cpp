// The camera's card commands on its FAT volume.
#include "camera.h"

#include "wire.h"

namespace sim {

// Tells whether the card can be used. The message goes out at once, so cardCommand() calls this
// after its ACK.
bool VirtualCamera::cardReady()
{
    if (options.noCard)
        return false;
    if (!cardMounted) {
        // An unmounted card is mounted again by the next card command, at its root.
        cardMounted = true;
        card.changeDirectory("/");
        message("card mounted");
    }
    return true;
}

// Returns false for a name outside the table, so that execute() tries the other handlers. Wrong
// arguments get an NCK. An accepted command gets its ACK first, and a failure on the card follows
// as an error line before the prompt.
bool VirtualCamera::cardCommand(const QByteArray &name, const Arguments &args)
{
    static const struct { const char *name; int arguments; } commands[] = {
        {"LS", 0}, {"PR", 1}, {"DS", 0}, {"DI", 0}, {"CD", 1}, {"MK", 1},
        {"RM", 1}, {"MV", 2}, {"CA", 2}, {"PL", 2}, {"FM", 0}, {"UM", 0},
    };
    int expected = -1;
    for (const auto &c : commands)
        if (name == c.name)
            expected = c.arguments;
    if (expected < 0)
        return false;
    if (args.size() != expected) {
        nck();
        return true;
    }
    if (name == "CA") {
        // Six positions, each its letter or '_'.
        const QByteArray &field = args[1];
        static const char letters[] = "RHSVDA";
        // "RH___A" passes; "HR____" fails at the first place, which takes R or '_'. The length is
        // tested first, so a short field is not read past its end.
        bool ok = field.size() == 6;
        for (int i = 0; ok && i < 6; ++i)
            ok = field[i] == letters[i] || field[i] == '_';
        if (!ok) {
            nck();
            return true;
        }
    }
    ack();
    // An ordered error is used once and comes before cardReady(), so an unmounted card stays
    // unmounted.
    if (errorNextCard != 0) {
        error(errorNextCard);
        errorNextCard = 0;
        prompt();
        return true;
    }
    if (!cardReady()) {
        error(-15);
        prompt();
        return true;
    }
    // Ends a command whose outcome is one code: 0 gives the bare prompt, anything else its error
    // line first.
    auto finish = [this](int result, bool alternative = false) {
        if (result != 0)
            error(result, alternative);
        prompt();
    };

    if (name == "LS") {
        QByteArray listing;
        for (const FatListing &entry : card.list()) {
            // Names are padded to 12 characters, the length of a full 8.3 name (8 + 1 + 3), so the
            // columns line up. A directory gets no size.
            listing += '"' + entry.name.leftJustified(12, ' ') + "\" " + FatVolume::attributeText(entry.attributes);
            if (!(entry.attributes & FatDirectory))
                listing += ' ' + QByteArray::number(entry.size);
            listing += '\r';
        }
        send(listing);
        prompt();
    } else if (name == "PR") {
        QByteArray content;
        const int result = card.read(args[0], &content);
        if (result != 0)
            return finish(result), true;
        // The size line, the exact bytes, then the prompt straight after them.
        send(QByteArray::number(qlonglong(content.size())) + '\r');
        send(content);
        prompt();
    } else if (name == "DS") {
        send(QByteArray::number(card.freeSectors()) + ' ' + QByteArray::number(card.usedSectors()) + '\r');
        prompt();
    } else if (name == "DI") {
        const FatInformation i = card.information();
        // Eight capital digits and an h: 0x1A2B becomes 00001A2Bh.
        auto hex = [](uint32_t v) { return QByteArray::number(v, 16).toUpper().rightJustified(8, '0') + 'h'; };
        const QByteArray text = '"' + i.label + "\" \"" + i.fileSystemType + "\" " + hex(i.diskSignature) + ' '
                                + hex(i.volumeId) + ' ' + QByteArray::number(i.dataSectors) + ' '
                                + QByteArray::number(i.bytesPerSector) + ' '
                                + QByteArray::number(i.sectorsPerCluster) + ' '
                                + QByteArray::number(i.clusters) + '\r';
        send(text);
        prompt();
    } else if (name == "CD") {
        finish(card.changeDirectory(args[0]));
    } else if (name == "MK") {
        finish(card.makeDirectory(args[0]));
    } else if (name == "RM") {
        finish(card.remove(args[0]));
    } else if (name == "MV") {
        // A code can have more than one text in errorTexts(); a failed move asks for the other
        // one.
        finish(card.move(args[0], args[1]), true);
    } else if (name == "CA") {
        finish(card.changeAttributes(args[0], args[1]));
    } else if (name == "PL") {
        finish(card.appendLine(args[0], args[1]));
    } else if (name == "FM") {
        card.format();
        message("card formatted");
        prompt();
    } else if (name == "UM") {
        // This just lowers the flag. cardReady() has already run, so "UM" on an unmounted card
        // reports it mounted and then unmounted.
        cardMounted = false;
        message("card unmounted");
        prompt();
    }
    return true;
}

} // namespace sim
