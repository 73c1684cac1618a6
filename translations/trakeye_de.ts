<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CameraSession</name>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: The port is in use by %2.</source>
        <translation>%1: Die Schnittstelle wird von %2 benutzt.</translation>
    </message>
    <message>
        <source>%1: The port is in use by another program.</source>
        <translation>%1: Die Schnittstelle wird von einem anderen Programm benutzt.</translation>
    </message>
    <message>
        <source>You may need to be a member of the group that owns the serial devices (often &quot;dialout&quot; or &quot;uucp&quot;), then log in again.</source>
        <translation>Eventuell müssen Sie Mitglied der Gruppe sein, der die seriellen Geräte gehören (oft „dialout“ oder „uucp“), und sich danach neu anmelden.</translation>
    </message>
    <message>
        <source>Camera disconnected: the port went away (cable pulled or device removed); plug the camera in again, it reconnects by itself</source>
        <translation>Kamera getrennt: Die Schnittstelle ist weg (Kabel gezogen oder Gerät entfernt); schließen Sie die Kamera wieder an, sie verbindet sich von selbst</translation>
    </message>
    <message>
        <source>Camera disconnected: the port went away (cable pulled or device removed); plug the camera in again, then press Reconnect</source>
        <translation>Kamera getrennt: Die Schnittstelle ist weg (Kabel gezogen oder Gerät entfernt); schließen Sie die Kamera wieder an und drücken Sie dann „Neu verbinden“</translation>
    </message>
    <message>
        <source>Camera disconnected: the connection to its server ended; it reconnects by itself once the server is back</source>
        <translation>Kamera getrennt: Die Verbindung zu ihrem Server ist beendet; sie verbindet sich selbst neu, sobald der Server zurück ist</translation>
    </message>
    <message>
        <source>Camera disconnected: the connection to its server ended; press Reconnect once the server is back</source>
        <translation>Kamera getrennt: Die Verbindung zu ihrem Server ist beendet; drücken Sie „Neu verbinden“, sobald der Server zurück ist</translation>
    </message>
</context>
<context>
    <name>ChannelRange</name>
    <message>
        <source>min</source>
        <translation>min</translation>
    </message>
    <message>
        <source>max</source>
        <translation>max</translation>
    </message>
    <message>
        <source>minimum</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>maximum</source>
        <translation>Maximum</translation>
    </message>
</context>
<context>
    <name>CommandRunner</name>
    <message>
        <source>Ready </source>
        <translation>Bereit </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stop waiting for the camera and close the port</source>
        <translation>Nicht länger auf die Kamera warten und die Schnittstelle schließen</translation>
    </message>
    <message>
        <source>Busy </source>
        <translation>Beschäftigt </translation>
    </message>
    <message>
        <source>Please wait until the graphical user interface is not busy</source>
        <translation>Bitte warten Sie, bis die Oberfläche nicht mehr beschäftigt ist</translation>
    </message>
    <message>
        <source>Rejoin Camera Error</source>
        <translation>Fehler: Kamera wieder verbinden</translation>
    </message>
</context>
<context>
    <name>DiskPage</name>
    <message>
        <source>Disk Information Error</source>
        <translation>Fehler: Karteninformationen</translation>
    </message>
    <message>
        <source>Disk Space Error</source>
        <translation>Fehler: Speicherplatz</translation>
    </message>
    <message>
        <source>Format Disk Error</source>
        <translation>Fehler: Karte formatieren</translation>
    </message>
    <message>
        <source>Format Disk</source>
        <translation>Karte formatieren</translation>
    </message>
    <message>
        <source>Format the camera&apos;s card? Every file on it will be erased.</source>
        <translation>Soll die Karte der Kamera formatiert werden? Alle Dateien darauf werden gelöscht.</translation>
    </message>
    <message>
        <source>Unmount Disk Error</source>
        <translation>Fehler: Karte aushängen</translation>
    </message>
    <message>
        <source>List Directory Error</source>
        <translation>Fehler: Ordner auflisten</translation>
    </message>
    <message>
        <source>Change Directory Error</source>
        <translation>Fehler: Ordner wechseln</translation>
    </message>
    <message>
        <source>Remove Entry Error</source>
        <translation>Fehler: Eintrag löschen</translation>
    </message>
    <message>
        <source>Rename Entry Error</source>
        <translation>Fehler: Eintrag umbenennen</translation>
    </message>
    <message>
        <source>Change Attributes Error</source>
        <translation>Fehler: Attribute ändern</translation>
    </message>
    <message>
        <source>File Transfer Error</source>
        <translation>Fehler: Dateiübertragung</translation>
    </message>
    <message>
        <source>The card file&apos;s size is not known, or it is larger than 1 MiB.</source>
        <translation>Die Größe der Kartendatei ist unbekannt oder größer als 1 MiB.</translation>
    </message>
    <message>
        <source>The card file&apos;s name &quot;%1&quot; is not a plain file name.</source>
        <translation>Der Name der Kartendatei „%1“ ist kein einfacher Dateiname.</translation>
    </message>
    <message>
        <source>Unable to open file</source>
        <translation>Die Datei konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Unable to close file</source>
        <translation>Die Datei konnte nicht geschlossen werden</translation>
    </message>
    <message>
        <source>The file was saved as %1, but no application opened it. You can open it from its folder.</source>
        <translation>Die Datei wurde als %1 gespeichert, aber keine Anwendung hat sie geöffnet. Sie können sie aus ihrem Ordner öffnen.</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Save As…</source>
        <translation>Speichern unter …</translation>
    </message>
    <message>
        <source>Save the selected file on this computer (%1)</source>
        <translation>Die ausgewählte Datei auf diesem Rechner speichern (%1)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>The name holds characters that cannot be sent to the camera.</source>
        <translation>Der Name enthält Zeichen, die nicht an die Kamera gesendet werden können.</translation>
    </message>
    <message>
        <source>New File Error</source>
        <translation>Fehler: Neue Datei</translation>
    </message>
    <message>
        <source>New Folder Error</source>
        <translation>Fehler: Neuer Ordner</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Verify Downloads: read each file twice, and save nothing when the two reads differ</source>
        <translation>Downloads prüfen: jede Datei zweimal lesen und nichts speichern, wenn die beiden Lesungen abweichen</translation>
    </message>
    <message>
        <source>The listing is cut at %1 of %2 entries: the directory holds more than the window shows.</source>
        <translation>Die Liste endet nach %1 von %2 Einträgen: das Verzeichnis enthält mehr, als das Fenster zeigt.</translation>
    </message>
    <message>
        <source>The two reads of the file differ</source>
        <translation>Die beiden Lesungen der Datei weichen ab</translation>
    </message>
    <message>
        <source>The two reads of %1 differ: the line garbled bytes, and nothing was saved. Try again.</source>
        <translation>Die beiden Lesungen von %1 weichen ab: die Leitung hat Bytes verfälscht, und es wurde nichts gespeichert. Versuchen Sie es noch einmal.</translation>
    </message>
</context>
<context>
    <name>GainPresetBar</name>
    <message>
        <source>Save Gains</source>
        <translation>Verstärkungen speichern</translation>
    </message>
    <message>
        <source>Apply Gains</source>
        <translation>Verstärkungen anwenden</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>preset name</source>
        <translation>Name der Vorgabe</translation>
    </message>
    <message>
        <source>Keeps the pan and tilt gains of the Options page under this name</source>
        <translation>Speichert die Schwenk- und Neigeverstärkungen der Seite Optionen unter diesem Namen</translation>
    </message>
    <message>
        <source>Applies this preset&apos;s pan and tilt gains through the Options page</source>
        <translation>Wendet die Schwenk- und Neigeverstärkungen dieser Vorgabe über die Seite Optionen an</translation>
    </message>
    <message>
        <source>Gain preset:</source>
        <translation>Verstärkungsvorgabe:</translation>
    </message>
    <message>
        <source>Save as Preset</source>
        <translation>Als Vorgabe speichern</translation>
    </message>
    <message>
        <source>Keep the gains under the name:</source>
        <translation>Die Verstärkungen unter diesem Namen behalten:</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>TrakeyeGUI Manual</source>
        <translation>TrakeyeGUI-Handbuch</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>Vorwärts</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Inhalt</translation>
    </message>
    <message>
        <source>Search the manual</source>
        <translation>Im Handbuch suchen</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Nicht gefunden</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>en</source>
        <comment>The code of the window&apos;s language: the help window shows the manual translated into it (docs/manual.&lt;code&gt;.md) where there is one</comment>
        <translation>de</translation>
    </message>
</context>
<context>
    <name>HistoryPlot</name>
    <message>
        <source>Centroid X</source>
        <translation>Schwerpunkt X</translation>
    </message>
    <message>
        <source>Centroid Y</source>
        <translation>Schwerpunkt Y</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Confidence</source>
        <translation>Konfidenz</translation>
    </message>
    <message>
        <source>Red Mean</source>
        <translation>Mittelwert Rot</translation>
    </message>
    <message>
        <source>Green Mean</source>
        <translation>Mittelwert Grün</translation>
    </message>
    <message>
        <source>Blue Mean</source>
        <translation>Mittelwert Blau</translation>
    </message>
    <message>
        <source>10 s</source>
        <translation>10 s</translation>
    </message>
    <message>
        <source>60 s</source>
        <translation>60 s</translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Autoscale</source>
        <translation>Automatisch skalieren</translation>
    </message>
    <message>
        <source>from </source>
        <translation>von </translation>
    </message>
    <message>
        <source>to </source>
        <translation>bis </translation>
    </message>
    <message>
        <source>Export...</source>
        <translation>Exportieren...</translation>
    </message>
    <message>
        <source>Window:</source>
        <translation>Zeitfenster:</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Tracking history</source>
        <translation>Verlauf der Verfolgung</translation>
    </message>
    <message>
        <source>Choose a file name ending in .png, .svg or .csv.</source>
        <translation>Wählen Sie einen Dateinamen, der auf .png, .svg oder .csv endet.</translation>
    </message>
    <message>
        <source>%1 could not be written.</source>
        <translation>%1 konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>Export History</source>
        <translation>Verlauf exportieren</translation>
    </message>
    <message>
        <source>PNG Image (*.png);;SVG Image (*.svg);;CSV Table (*.csv)</source>
        <translation>PNG-Bild (*.png);;SVG-Bild (*.svg);;CSV-Tabelle (*.csv)</translation>
    </message>
    <message>
        <source>Export History Error</source>
        <translation>Fehler: Verlauf exportieren</translation>
    </message>
    <message>
        <source>The seconds the plot shows: choose, or type a number and press Enter</source>
        <translation>Die Sekunden, die das Diagramm zeigt: wählen, oder eine Zahl tippen und die Eingabetaste drücken</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
</context>
<context>
    <name>ImageLayers</name>
    <message>
        <source>x %1, y %2</source>
        <translation>x %1, y %2</translation>
    </message>
    <message>
        <source>x %1, y %2: R %3 G %4 B %5</source>
        <translation>x %1, y %2: R %3 G %4 B %5</translation>
    </message>
</context>
<context>
    <name>LabLink</name>
    <message>
        <source>Threshold Lab</source>
        <translation>Schwellenlabor</translation>
    </message>
    <message>
        <source>Show the threshold lab: see at once which pixels a colour range tracks</source>
        <translation>Das Schwellenlabor zeigen: sofort sehen, welche Pixel ein Farbbereich verfolgt</translation>
    </message>
</context>
<context>
    <name>LayerFiles</name>
    <message>
        <source>Image Format (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)</source>
        <translation>Bildformat (*.bmp *.jpg *.jpeg *.png *.ppm *.tiff *.xbm *.xpm)</translation>
    </message>
    <message>
        <source>untitled.bmp</source>
        <translation>unbenannt.bmp</translation>
    </message>
    <message>
        <source>Open Image Error</source>
        <translation>Fehler: Bild öffnen</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>Invalid filename</source>
        <translation>Ungültiger Dateiname</translation>
    </message>
    <message>
        <source>An unknown error occured</source>
        <translation>Ein unbekannter Fehler ist aufgetreten</translation>
    </message>
    <message>
        <source>Save Bitmap</source>
        <translation>Bitmap speichern</translation>
    </message>
    <message>
        <source>Save Bitmap Error</source>
        <translation>Fehler: Bitmap speichern</translation>
    </message>
    <message>
        <source>Save Frame</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Save Frame Error</source>
        <translation>Fehler: Bild speichern</translation>
    </message>
</context>
<context>
    <name>LineFile</name>
    <message>
        <source>a folder</source>
        <translation>ein Ordner</translation>
    </message>
    <message>
        <source>a FIFO (a named pipe)</source>
        <translation>ein FIFO (eine benannte Pipe)</translation>
    </message>
    <message>
        <source>a character device</source>
        <translation>ein zeichenorientiertes Gerät</translation>
    </message>
    <message>
        <source>a block device</source>
        <translation>ein blockorientiertes Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>%1 bytes (%2 %3)</source>
        <translation>%1 Bytes (%2 %3)</translation>
    </message>
    <message>
        <source>it is %1, not a file</source>
        <translation>es ist %1, keine Datei</translation>
    </message>
    <message>
        <source>the file has %1, more than the %2 %3 may have</source>
        <translation>die Datei hat %1, mehr als die %2, die %3 haben darf</translation>
    </message>
</context>
<context>
    <name>LiveView</name>
    <message>
        <source>Live View Error</source>
        <translation>Fehler der Live-Ansicht</translation>
    </message>
</context>
<context>
    <name>LiveViewControl</name>
    <message>
        <source>Live View</source>
        <translation>Live-Ansicht</translation>
    </message>
    <message>
        <source>Fetch frames and the tracking bitmap again and again (%1)</source>
        <translation>Immer wieder Bilder und die Verfolgungs-Bitmap holen (%1)</translation>
    </message>
    <message>
        <source>%1 frames/s</source>
        <translation>%1 Bilder/s</translation>
    </message>
    <message>
        <source>Live View %1</source>
        <translation>Live-Ansicht %1</translation>
    </message>
    <message>
        <source>%1 s per frame</source>
        <translation>%1 s pro Bild</translation>
    </message>
    <message>
        <source>Live View Error</source>
        <translation>Fehler der Live-Ansicht</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>TrakeyeGUI</source>
        <translation>TrakeyeGUI</translation>
    </message>
    <message>
        <source>Viewing</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Image Control</source>
        <translation>Bildsteuerung</translation>
    </message>
    <message>
        <source>Send Frame Control</source>
        <translation>Bildabruf</translation>
    </message>
    <message>
        <source>Horizontal Resolution</source>
        <translation>Horizontale Auflösung</translation>
    </message>
    <message>
        <source>640 Pixels</source>
        <translation>640 Pixel</translation>
    </message>
    <message>
        <source>320 Pixels</source>
        <translation>320 Pixel</translation>
    </message>
    <message>
        <source>160 Pixels</source>
        <translation>160 Pixel</translation>
    </message>
    <message>
        <source>80 Pixels</source>
        <translation>80 Pixel</translation>
    </message>
    <message>
        <source>Vertical Resolution</source>
        <translation>Vertikale Auflösung</translation>
    </message>
    <message>
        <source>480 Pixels</source>
        <translation>480 Pixel</translation>
    </message>
    <message>
        <source>240 Pixels</source>
        <translation>240 Pixel</translation>
    </message>
    <message>
        <source>120 Pixels</source>
        <translation>120 Pixel</translation>
    </message>
    <message>
        <source>60 Pixels</source>
        <translation>60 Pixel</translation>
    </message>
    <message>
        <source>Dump Frame Control</source>
        <translation>Speichern auf der Karte</translation>
    </message>
    <message>
        <source>Opacity Control</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Sent Frame Opacity</source>
        <translation>Deckkraft des Bildes</translation>
    </message>
    <message>
        <source>Sent Bitmap Opacity</source>
        <translation>Deckkraft der Bitmap</translation>
    </message>
    <message>
        <source>Tracking Control</source>
        <translation>Verfolgungssteuerung</translation>
    </message>
    <message>
        <source>Track Selection</source>
        <translation>Auswahl verfolgen</translation>
    </message>
    <message>
        <source>Clear Selection</source>
        <translation>Auswahl aufheben</translation>
    </message>
    <message>
        <source>Tracking</source>
        <translation>Verfolgung</translation>
    </message>
    <message>
        <source>Color Tracking</source>
        <translation>Farbverfolgung</translation>
    </message>
    <message>
        <source>Tracking View</source>
        <translation>Verfolgungsansicht</translation>
    </message>
    <message>
        <source>Track Color</source>
        <translation>Farbe verfolgen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Red Range</source>
        <translation>Bereich Rot</translation>
    </message>
    <message>
        <source>Green Range</source>
        <translation>Bereich Grün</translation>
    </message>
    <message>
        <source>Blue Range</source>
        <translation>Bereich Blau</translation>
    </message>
    <message>
        <source>Track Window</source>
        <translation>Fenster verfolgen</translation>
    </message>
    <message>
        <source>Tracking Information</source>
        <translation>Verfolgungsdaten</translation>
    </message>
    <message>
        <source>Centroid mx</source>
        <translation>Schwerpunkt mx</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Bounding Box x1</source>
        <translation>Begrenzungsrahmen x1</translation>
    </message>
    <message>
        <source>Centroid my</source>
        <translation>Schwerpunkt my</translation>
    </message>
    <message>
        <source>Bounding Box y1</source>
        <translation>Begrenzungsrahmen y1</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>Bounding Box x2</source>
        <translation>Begrenzungsrahmen x2</translation>
    </message>
    <message>
        <source>Confidence</source>
        <translation>Konfidenz</translation>
    </message>
    <message>
        <source>Bounding Box y2</source>
        <translation>Begrenzungsrahmen y2</translation>
    </message>
    <message>
        <source>Color Statistics</source>
        <translation>Farbstatistik</translation>
    </message>
    <message>
        <source>Statistics View</source>
        <translation>Statistikansicht</translation>
    </message>
    <message>
        <source>Get Mean</source>
        <translation>Mittelwerte abrufen</translation>
    </message>
    <message>
        <source>Histogram Channel</source>
        <translation>Histogrammkanal</translation>
    </message>
    <message>
        <source>Histogram Bins</source>
        <translation>Histogrammklassen</translation>
    </message>
    <message>
        <source>Get Histogram</source>
        <translation>Histogramm abrufen</translation>
    </message>
    <message>
        <source>Red Channel</source>
        <translation>Rotkanal</translation>
    </message>
    <message>
        <source>Green Channel</source>
        <translation>Grünkanal</translation>
    </message>
    <message>
        <source>Blue Channel</source>
        <translation>Blaukanal</translation>
    </message>
    <message>
        <source>1 Bin</source>
        <translation>1 Klasse</translation>
    </message>
    <message>
        <source>2 Bins</source>
        <translation>2 Klassen</translation>
    </message>
    <message>
        <source>4 Bins</source>
        <translation>4 Klassen</translation>
    </message>
    <message>
        <source>8 Bins</source>
        <translation>8 Klassen</translation>
    </message>
    <message>
        <source>16 Bins</source>
        <translation>16 Klassen</translation>
    </message>
    <message>
        <source>32 Bins</source>
        <translation>32 Klassen</translation>
    </message>
    <message>
        <source>64 Bins</source>
        <translation>64 Klassen</translation>
    </message>
    <message>
        <source>Statistics Information</source>
        <translation>Statistikdaten</translation>
    </message>
    <message>
        <source>Red Mean</source>
        <translation>Mittelwert Rot</translation>
    </message>
    <message>
        <source>Green Mean</source>
        <translation>Mittelwert Grün</translation>
    </message>
    <message>
        <source>Blue Mean</source>
        <translation>Mittelwert Blau</translation>
    </message>
    <message>
        <source>Red Median</source>
        <translation>Median Rot</translation>
    </message>
    <message>
        <source>Green Median</source>
        <translation>Median Grün</translation>
    </message>
    <message>
        <source>Blue Median</source>
        <translation>Median Blau</translation>
    </message>
    <message>
        <source>Red Mode</source>
        <translation>Modalwert Rot</translation>
    </message>
    <message>
        <source>Green Mode</source>
        <translation>Modalwert Grün</translation>
    </message>
    <message>
        <source>Blue Mode</source>
        <translation>Modalwert Blau</translation>
    </message>
    <message>
        <source>Red Stdev</source>
        <translation>Standardabw. Rot</translation>
    </message>
    <message>
        <source>Green Stdev</source>
        <translation>Standardabw. Grün</translation>
    </message>
    <message>
        <source>Blue Stdev</source>
        <translation>Standardabw. Blau</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Camera Control</source>
        <translation>Kamerasteuerung</translation>
    </message>
    <message>
        <source>Camera Auto Control</source>
        <translation>Automatik der Kamera</translation>
    </message>
    <message>
        <source>Auto Gain Control</source>
        <translation>Automatische Verstärkung</translation>
    </message>
    <message>
        <source>Auto White Balance</source>
        <translation>Automatischer Weißabgleich</translation>
    </message>
    <message>
        <source>Horizontal Mirror</source>
        <translation>Horizontal spiegeln</translation>
    </message>
    <message>
        <source>Vertical Flip</source>
        <translation>Vertikal kippen</translation>
    </message>
    <message>
        <source>Black And White Mode</source>
        <translation>Schwarzweißmodus</translation>
    </message>
    <message>
        <source>Negative Mode</source>
        <translation>Negativmodus</translation>
    </message>
    <message>
        <source>Test Mode (Color Bars)</source>
        <translation>Testmodus (Farbbalken)</translation>
    </message>
    <message>
        <source>Color Tracking (YCbCr Mode)</source>
        <translation>Farbverfolgung (YCbCr-Modus)</translation>
    </message>
    <message>
        <source>Camera Manual Control</source>
        <translation>Manuelle Kamerasteuerung</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>Register Control</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Reg Address</source>
        <translation>Registeradresse</translation>
    </message>
    <message>
        <source>Reg Value</source>
        <translation>Registerwert</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Lesen</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>Tracking Parameters</source>
        <translation>Verfolgungsparameter</translation>
    </message>
    <message>
        <source>Red Min</source>
        <translation>Rot min</translation>
    </message>
    <message>
        <source>Green Min</source>
        <translation>Grün min</translation>
    </message>
    <message>
        <source>Blue Min</source>
        <translation>Blau min</translation>
    </message>
    <message>
        <source>Red Max</source>
        <translation>Rot max</translation>
    </message>
    <message>
        <source>Green Max</source>
        <translation>Grün max</translation>
    </message>
    <message>
        <source>Blue Max</source>
        <translation>Blau max</translation>
    </message>
    <message>
        <source>Refresh Tracking Parameters</source>
        <translation>Verfolgungsparameter aktualisieren</translation>
    </message>
    <message>
        <source>Tracking Window</source>
        <translation>Verfolgungsfenster</translation>
    </message>
    <message>
        <source>X Min</source>
        <translation>X min</translation>
    </message>
    <message>
        <source>X Max</source>
        <translation>X max</translation>
    </message>
    <message>
        <source>Y Min</source>
        <translation>Y min</translation>
    </message>
    <message>
        <source>Y Max</source>
        <translation>Y max</translation>
    </message>
    <message>
        <source>Refresh Tracking Window</source>
        <translation>Verfolgungsfenster aktualisieren</translation>
    </message>
    <message>
        <source>Mode Control</source>
        <translation>Modi</translation>
    </message>
    <message>
        <source>Poll Mode</source>
        <translation>Abfragemodus</translation>
    </message>
    <message>
        <source>Switching Mode</source>
        <translation>Wechselmodus</translation>
    </message>
    <message>
        <source>Line Mode</source>
        <translation>Zeilenmodus</translation>
    </message>
    <message>
        <source>Histogram Tracking</source>
        <translation>Histogrammverfolgung</translation>
    </message>
    <message>
        <source>Filter Control</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Inverted Filter Off</source>
        <translation>Invertierter Filter aus</translation>
    </message>
    <message>
        <source>Inverted Filter On</source>
        <translation>Invertierter Filter ein</translation>
    </message>
    <message>
        <source>Noise Filter</source>
        <translation>Rauschfilter</translation>
    </message>
    <message>
        <source>Pin Control</source>
        <translation>Pins</translation>
    </message>
    <message>
        <source>Pan Pin</source>
        <translation>Schwenk-Pin</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Tilt Pin</source>
        <translation>Neige-Pin</translation>
    </message>
    <message>
        <source>Monitor Control (YIQ Output)</source>
        <translation>Monitor (YIQ-Ausgang)</translation>
    </message>
    <message>
        <source>Monitor Off</source>
        <translation>Monitor aus</translation>
    </message>
    <message>
        <source>Monitor Freeze</source>
        <translation>Monitorbild einfrieren</translation>
    </message>
    <message>
        <source>Monitor On</source>
        <translation>Monitor ein</translation>
    </message>
    <message>
        <source>Monitor Signal (PAL Output)</source>
        <translation>Monitorsignal (PAL-Ausgang)</translation>
    </message>
    <message>
        <source>LED Control</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>LED Frequency</source>
        <translation>LED-Frequenz</translation>
    </message>
    <message>
        <source>Status Control</source>
        <translation>Statusanzeige</translation>
    </message>
    <message>
        <source>User Button State</source>
        <translation>Zustand der Benutzertaste</translation>
    </message>
    <message>
        <source>Pan Input</source>
        <translation>Schwenkeingang</translation>
    </message>
    <message>
        <source>User Button Duration</source>
        <translation>Dauer des Tastendrucks</translation>
    </message>
    <message>
        <source>Tilt Input</source>
        <translation>Neigeeingang</translation>
    </message>
    <message>
        <source>User Button Pressed</source>
        <translation>Benutzertaste gedrückt</translation>
    </message>
    <message>
        <source>Pan Servo Position</source>
        <translation>Position des Schwenkservos</translation>
    </message>
    <message>
        <source>User Button Released</source>
        <translation>Benutzertaste losgelassen</translation>
    </message>
    <message>
        <source>Tilt Servo Position</source>
        <translation>Position des Neigeservos</translation>
    </message>
    <message>
        <source>Servo Control</source>
        <translation>Servos</translation>
    </message>
    <message>
        <source>Pan Servo</source>
        <translation>Schwenkservo</translation>
    </message>
    <message>
        <source>1500</source>
        <translation>1500</translation>
    </message>
    <message>
        <source>Tilt Servo</source>
        <translation>Neigeservo</translation>
    </message>
    <message>
        <source>Automatic Pan Control</source>
        <translation>Automatisches Schwenken</translation>
    </message>
    <message>
        <source>Reverse PD Control</source>
        <translation>PD-Regelung umkehren</translation>
    </message>
    <message>
        <source>P Gain</source>
        <translation>P-Verstärkung</translation>
    </message>
    <message>
        <source>D Gain</source>
        <translation>D-Verstärkung</translation>
    </message>
    <message>
        <source>Automatic Tilt Control</source>
        <translation>Automatisches Neigen</translation>
    </message>
    <message>
        <source>Disk</source>
        <translation>Karte</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Attributes</source>
        <translation>Attribute</translation>
    </message>
    <message>
        <source>File Explorer</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Selected Item</source>
        <translation>Ausgewählter Eintrag</translation>
    </message>
    <message>
        <source>Entry Name</source>
        <translation>Name des Eintrags</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Schreibgeschützt</translation>
    </message>
    <message>
        <source>Archive</source>
        <translation>Archiv</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Versteckt</translation>
    </message>
    <message>
        <source>System</source>
        <translation>System</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>New File</source>
        <translation>Neue Datei</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Text to Append</source>
        <translation>Anzuhängender Text</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>New Folder</source>
        <translation>Neuer Ordner</translation>
    </message>
    <message>
        <source>Folder Name</source>
        <translation>Ordnername</translation>
    </message>
    <message>
        <source>Disk Information</source>
        <translation>Karteninformationen</translation>
    </message>
    <message>
        <source>Volume Label</source>
        <translation>Datenträgerbezeichnung</translation>
    </message>
    <message>
        <source>File System Type</source>
        <translation>Dateisystem</translation>
    </message>
    <message>
        <source>Disk Signature</source>
        <translation>Datenträgersignatur</translation>
    </message>
    <message>
        <source>Volume Identification</source>
        <translation>Datenträgerkennung</translation>
    </message>
    <message>
        <source>Count of Data Sectors</source>
        <translation>Anzahl der Datensektoren</translation>
    </message>
    <message>
        <source>Sectors per Cluster</source>
        <translation>Sektoren je Cluster</translation>
    </message>
    <message>
        <source>Bytes per Sector</source>
        <translation>Bytes je Sektor</translation>
    </message>
    <message>
        <source>Count of Clusters</source>
        <translation>Anzahl der Cluster</translation>
    </message>
    <message>
        <source>Disk Space</source>
        <translation>Speicherplatz</translation>
    </message>
    <message>
        <source>Free Sector Count</source>
        <translation>Freie Sektoren</translation>
    </message>
    <message>
        <source>Used Sector Count</source>
        <translation>Belegte Sektoren</translation>
    </message>
    <message>
        <source>Disk Control</source>
        <translation>Kartenverwaltung</translation>
    </message>
    <message>
        <source>Format Disk</source>
        <translation>Karte formatieren</translation>
    </message>
    <message>
        <source>Unmount Disk</source>
        <translation>Karte aushängen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Begin</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>End</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Sleep Lightly</source>
        <translation>Leichter Schlaf</translation>
    </message>
    <message>
        <source>Sleep Deeply</source>
        <translation>Tiefschlaf</translation>
    </message>
    <message>
        <source>Send Frame</source>
        <translation>Bild abrufen</translation>
    </message>
    <message>
        <source>Send Bitmap</source>
        <translation>Bitmap abrufen</translation>
    </message>
    <message>
        <source>Dump Frame</source>
        <translation>Bild auf Karte speichern</translation>
    </message>
    <message>
        <source>Dump Bitmap</source>
        <translation>Bitmap auf Karte speichern</translation>
    </message>
    <message>
        <source>Trakeye Documents</source>
        <translation>Trakeye-Dokumente</translation>
    </message>
    <message>
        <source>Trakeye Wiki</source>
        <translation>Trakeye-Wiki</translation>
    </message>
    <message>
        <source>Trakeye Forums</source>
        <translation>Trakeye-Foren</translation>
    </message>
    <message>
        <source>Trakeye Files</source>
        <translation>Trakeye-Dateien</translation>
    </message>
    <message>
        <source>About TrakeyeGUI</source>
        <translation>Über TrakeyeGUI</translation>
    </message>
    <message>
        <source>About Qt</source>
        <translation>Über Qt</translation>
    </message>
    <message>
        <source>Save Frame</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>Save Bitmap</source>
        <translation>Bitmap speichern</translation>
    </message>
    <message>
        <source>Clear Frame</source>
        <translation>Bild entfernen</translation>
    </message>
    <message>
        <source>Clear Bitmap</source>
        <translation>Bitmap entfernen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>TrakeyeGUI Version 1.00 </source>
        <translation>TrakeyeGUI Version 1.00 </translation>
    </message>
    <message>
        <source>Trakeye Version 0.00 </source>
        <translation>Trakeye Version 0.00 </translation>
    </message>
    <message>
        <source>Connected </source>
        <translation>Verbunden </translation>
    </message>
    <message>
        <source>Disconnected </source>
        <translation>Nicht verbunden </translation>
    </message>
    <message>
        <source>Help for This Page</source>
        <translation>Hilfe zu dieser Seite</translation>
    </message>
    <message>
        <source>Open Wiki URL Error</source>
        <translation>Fehler: Wikiseite öffnen</translation>
    </message>
    <message>
        <source>Unable to open the URL to the Trakeye wiki web page</source>
        <translation>Die Webseite des Trakeye-Wikis konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Open Forums URL Error</source>
        <translation>Fehler: Forenseite öffnen</translation>
    </message>
    <message>
        <source>Unable to open the URL to the Trakeye forums web page</source>
        <translation>Die Webseite der Trakeye-Foren konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Open Files URL Error</source>
        <translation>Fehler: Dateiseite öffnen</translation>
    </message>
    <message>
        <source>Unable to open the URL to the Trakeye files web page</source>
        <translation>Die Webseite mit den Trakeye-Dateien konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>&lt;h3&gt;About TrakeyeGUI&lt;/h3&gt;&lt;p&gt;Copyright &amp;copy; the TrakeyeGUI developers. TrakeyeGUI is free software under the GNU General Public License, version 3 or later, and comes with no warranty.&lt;/p&gt;&lt;p&gt;TrakeyeGUI is built with &lt;a href=&quot;https://www.qt.io/&quot;&gt;Qt&lt;/a&gt;, the GUI toolkit, &lt;a href=&quot;https://doc.qt.io/qt-6/qtserialport-index.html&quot;&gt;Qt Serial Port&lt;/a&gt;, the serial port library, and &lt;a href=&quot;https://www.qcustomplot.com/&quot;&gt;QCustomPlot&lt;/a&gt;, the plotting widget.&lt;/p&gt;&lt;p&gt;The icons were drawn for TrakeyeGUI.&lt;/p&gt;&lt;h4&gt;Acknowledgments&lt;/h4&gt;&lt;p&gt;Thanks to the project&apos;s sponsors and to its host institution for their support.&lt;/p&gt;&lt;h4&gt;Questions or Comments?&lt;/h4&gt;&lt;p&gt;Ask on the &lt;a href=&quot;%1&quot;&gt;Trakeye forums&lt;/a&gt;.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Über TrakeyeGUI&lt;/h3&gt;&lt;p&gt;Copyright &amp;copy; die Entwickler von TrakeyeGUI. TrakeyeGUI ist freie Software unter der GNU General Public License, Version 3 oder neuer, und kommt ohne jede Gewährleistung.&lt;/p&gt;&lt;p&gt;TrakeyeGUI ist mit &lt;a href=&quot;https://www.qt.io/&quot;&gt;Qt&lt;/a&gt; gebaut, dem GUI-Toolkit, mit &lt;a href=&quot;https://doc.qt.io/qt-6/qtserialport-index.html&quot;&gt;Qt Serial Port&lt;/a&gt;, der Bibliothek für serielle Schnittstellen, und mit &lt;a href=&quot;https://www.qcustomplot.com/&quot;&gt;QCustomPlot&lt;/a&gt;, dem Diagramm-Widget.&lt;/p&gt;&lt;p&gt;Die Symbole wurden für TrakeyeGUI gezeichnet.&lt;/p&gt;&lt;h4&gt;Danksagung&lt;/h4&gt;&lt;p&gt;Wir danken den Förderern des Projekts und seiner gastgebenden Einrichtung für ihre Unterstützung.&lt;/p&gt;&lt;h4&gt;Fragen oder Anmerkungen?&lt;/h4&gt;&lt;p&gt;Fragen Sie in den &lt;a href=&quot;%1&quot;&gt;Trakeye-Foren&lt;/a&gt;.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Reset Error</source>
        <translation>Fehler: Zurücksetzen</translation>
    </message>
    <message>
        <source>Begin Error</source>
        <translation>Fehler: Verbinden</translation>
    </message>
    <message>
        <source>No Serial Ports found</source>
        <translation>Keine seriellen Schnittstellen gefunden</translation>
    </message>
    <message>
        <source>Select a Serial Port</source>
        <translation>Serielle Schnittstelle wählen</translation>
    </message>
    <message>
        <source>Available Ports</source>
        <translation>Verfügbare Schnittstellen</translation>
    </message>
    <message>
        <source>Unable to open Selected Serial Port</source>
        <translation>Die gewählte serielle Schnittstelle konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>End Error</source>
        <translation>Fehler: Trennen</translation>
    </message>
    <message>
        <source>Sleep Lightly Error</source>
        <translation>Fehler: Leichter Schlaf</translation>
    </message>
    <message>
        <source>Sleep Deeply Error</source>
        <translation>Fehler: Tiefschlaf</translation>
    </message>
    <message>
        <source>Get Version Error</source>
        <translation>Fehler: Version abfragen</translation>
    </message>
    <message>
        <source>Trakeye Version 1.00 </source>
        <translation>Trakeye Version 1.00 </translation>
    </message>
    <message>
        <source>Trakeye Version 1.01 </source>
        <translation>Trakeye Version 1.01 </translation>
    </message>
    <message>
        <source>Trakeye Version 1.02 </source>
        <translation>Trakeye Version 1.02 </translation>
    </message>
    <message>
        <source>Trakeye Version 1.03 </source>
        <translation>Trakeye Version 1.03 </translation>
    </message>
    <message>
        <source>Graphical user interface programing bug detected</source>
        <translation>Programmierfehler in der Oberfläche erkannt</translation>
    </message>
    <message>
        <source>Already terminated serial communication with the Trakeye</source>
        <translation>Die serielle Verbindung zur Trakeye ist bereits beendet</translation>
    </message>
    <message>
        <source>The Trakeye rejected the command</source>
        <translation>Die Trakeye hat den Befehl abgelehnt</translation>
    </message>
    <message>
        <source>Unsupported Trakeye firmware detected</source>
        <translation>Nicht unterstützte Trakeye-Firmware erkannt</translation>
    </message>
    <message>
        <source>The Trakeye responded unexpectedly</source>
        <translation>Die Trakeye hat unerwartet geantwortet</translation>
    </message>
    <message>
        <source>The serial command buffer overflowed</source>
        <translation>Der serielle Befehlspuffer ist übergelaufen</translation>
    </message>
    <message>
        <source>The serial responce buffer overflowed</source>
        <translation>Der serielle Antwortpuffer ist übergelaufen</translation>
    </message>
    <message>
        <source>The Trakeye is not streaming data packets</source>
        <translation>Die Trakeye sendet keine Datenpakete</translation>
    </message>
    <message>
        <source>The Trakeye is not responding</source>
        <translation>Die Trakeye antwortet nicht</translation>
    </message>
    <message>
        <source>An error occured with the camera module&apos;s parallel data bus</source>
        <translation>Fehler am parallelen Datenbus des Kameramoduls</translation>
    </message>
    <message>
        <source>An error occured with the camera module&apos;s serial data bus</source>
        <translation>Fehler am seriellen Datenbus des Kameramoduls</translation>
    </message>
    <message>
        <source>A disk input output error occured with the micro SD card</source>
        <translation>Ein-/Ausgabefehler auf der microSD-Karte</translation>
    </message>
    <message>
        <source>The micro SD card file system is corrupted</source>
        <translation>Das Dateisystem der microSD-Karte ist beschädigt</translation>
    </message>
    <message>
        <source>The micro SD card file system is unsupported</source>
        <translation>Das Dateisystem der microSD-Karte wird nicht unterstützt</translation>
    </message>
    <message>
        <source>A micro SD card was not detected</source>
        <translation>Keine microSD-Karte erkannt</translation>
    </message>
    <message>
        <source>The disk may be full</source>
        <translation>Die Karte ist möglicherweise voll</translation>
    </message>
    <message>
        <source>The directory is full</source>
        <translation>Der Ordner ist voll</translation>
    </message>
    <message>
        <source>Could not evaluate the name of the target file or directory</source>
        <translation>Der Name der Zieldatei oder des Zielordners konnte nicht ausgewertet werden</translation>
    </message>
    <message>
        <source>Could not evaluate the name of an intermediate directory</source>
        <translation>Der Name eines dazwischenliegenden Ordners konnte nicht ausgewertet werden</translation>
    </message>
    <message>
        <source>Cannot access the file or directory</source>
        <translation>Kein Zugriff auf die Datei oder den Ordner</translation>
    </message>
    <message>
        <source>Cannot modify the file or directory</source>
        <translation>Die Datei oder der Ordner kann nicht geändert werden</translation>
    </message>
    <message>
        <source>The file or directory was not found</source>
        <translation>Die Datei oder der Ordner wurde nicht gefunden</translation>
    </message>
    <message>
        <source>The file or directory already exists</source>
        <translation>Die Datei oder der Ordner existiert bereits</translation>
    </message>
    <message>
        <source>The directory link is missing</source>
        <translation>Die Verknüpfung des Ordners fehlt</translation>
    </message>
    <message>
        <source>The directory is not empty</source>
        <translation>Der Ordner ist nicht leer</translation>
    </message>
    <message>
        <source>Please select a directory instead of a file</source>
        <translation>Bitte wählen Sie einen Ordner statt einer Datei</translation>
    </message>
    <message>
        <source>Please select a file instead of a directory</source>
        <translation>Bitte wählen Sie eine Datei statt eines Ordners</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Bins</source>
        <translation>Klassen</translation>
    </message>
    <message>
        <source>Percentage</source>
        <translation>Anteil in %</translation>
    </message>
    <message>
        <source>%1 packets/s</source>
        <translation>%1 Pakete/s</translation>
    </message>
    <message>
        <source>Tracking Colors Lost</source>
        <translation>Verfolgte Farben verloren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Connecting to %1 ...</source>
        <translation>Verbindung zu %1 wird aufgebaut ...</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Verbunden mit %1</translation>
    </message>
    <message>
        <source>The card file&apos;s name &quot;%1&quot; is not a plain file name.</source>
        <translation>Der Name der Kartendatei „%1“ ist kein einfacher Dateiname.</translation>
    </message>
    <message>
        <source>The system gives this user no runtime directory for the download folder.</source>
        <translation>Das System stellt diesem Benutzer kein Laufzeitverzeichnis für den Download-Ordner bereit.</translation>
    </message>
    <message>
        <source>The download folder %1 is a link, so it is not used.</source>
        <translation>Der Download-Ordner %1 ist eine Verknüpfung und wird daher nicht verwendet.</translation>
    </message>
    <message>
        <source>The download folder %1 cannot be created.</source>
        <translation>Der Download-Ordner %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The download folder %1 belongs to another user, so it is not used.</source>
        <translation>Der Download-Ordner %1 gehört einem anderen Benutzer und wird daher nicht verwendet.</translation>
    </message>
    <message>
        <source>The download folder %1 is open to other users, so it is not used.</source>
        <translation>Der Download-Ordner %1 ist für andere Benutzer zugänglich und wird daher nicht verwendet.</translation>
    </message>
    <message>
        <source>%1 is a link that cannot be removed.</source>
        <translation>%1 ist eine Verknüpfung, die nicht entfernt werden kann.</translation>
    </message>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (Prozess %2)</translation>
    </message>
    <message>
        <source>Red Box</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green Box</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue Box</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Asleep</source>
        <translation>Schläft</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Save Settings...</source>
        <translation>Einstellungen speichern...</translation>
    </message>
    <message>
        <source>Save every setting of the Options page to a file</source>
        <translation>Alle Einstellungen der Seite Optionen in einer Datei speichern</translation>
    </message>
    <message>
        <source>Load Settings...</source>
        <translation>Einstellungen laden...</translation>
    </message>
    <message>
        <source>Apply the settings of a file saved with Save Settings</source>
        <translation>Die Einstellungen einer mit „Einstellungen speichern“ gesicherten Datei anwenden</translation>
    </message>
    <message>
        <source>Reconnect automatically</source>
        <translation>Automatisch neu verbinden</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Neu verbinden</translation>
    </message>
    <message>
        <source>Save Settings</source>
        <translation>Einstellungen speichern</translation>
    </message>
    <message>
        <source>Settings (*.json)</source>
        <translation>Einstellungen (*.json)</translation>
    </message>
    <message>
        <source>Save Settings Error</source>
        <translation>Fehler: Einstellungen speichern</translation>
    </message>
    <message>
        <source>Unable to save the settings to %1: %2</source>
        <translation>Die Einstellungen konnten nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Settings saved to %1</source>
        <translation>Einstellungen in %1 gespeichert</translation>
    </message>
    <message>
        <source>Load Settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>Settings (*.json);;All files (*)</source>
        <translation>Einstellungen (*.json);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Load Settings Error</source>
        <translation>Fehler: Einstellungen laden</translation>
    </message>
    <message>
        <source>Unable to load the settings from %1: %2</source>
        <translation>Die Einstellungen konnten nicht aus %1 geladen werden: %2</translation>
    </message>
    <message>
        <source>Settings loaded from %1</source>
        <translation>Einstellungen aus %1 geladen</translation>
    </message>
    <message>
        <source>settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Settings applied up to the %1, which the camera refused; the rest were not sent</source>
        <translation>Einstellungen bis %1 angewendet, was die Kamera abgelehnt hat; der Rest wurde nicht gesendet</translation>
    </message>
    <message>
        <source>Reconnect Error</source>
        <translation>Fehler: Neu verbinden</translation>
    </message>
    <message>
        <source>Connects to a camera on another machine, behind a serial-to-network server (RFC 2217 or raw TCP)</source>
        <translation>Verbindet mit einer Kamera an einem anderen Rechner hinter einem Seriell-Netzwerk-Server (RFC 2217 oder reines TCP)</translation>
    </message>
    <message>
        <source>the port cannot be opened</source>
        <translation>die Schnittstelle lässt sich nicht öffnen</translation>
    </message>
    <message>
        <source>Reconnecting to %1 failed: %2; it tries again by itself</source>
        <translation>Neu verbinden mit %1 fehlgeschlagen: %2; es wird von selbst erneut versucht</translation>
    </message>
    <message>
        <source>Connect to &amp;Network Camera…</source>
        <translation>Mit &amp;Netzwerkkamera verbinden…</translation>
    </message>
</context>
<context>
    <name>NetworkCameraDialog</name>
    <message>
        <source>Connect to Network Camera</source>
        <translation>Mit Netzwerkkamera verbinden</translation>
    </message>
    <message>
        <source>New address</source>
        <translation>Neue Adresse</translation>
    </message>
    <message>
        <source>RFC 2217 (the line speed travels with the data)</source>
        <translation>RFC 2217 (die Leitungsgeschwindigkeit reist mit den Daten)</translation>
    </message>
    <message>
        <source>Raw TCP (the server fixes the line speed)</source>
        <translation>Reines TCP (der Server legt die Leitungsgeschwindigkeit fest)</translation>
    </message>
    <message>
        <source>robot.local, 192.168.1.20 or [fe80::1]</source>
        <translation>robot.local, 192.168.1.20 oder [fe80::1]</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Used &amp;last:</source>
        <translation>&amp;Zuletzt verwendet:</translation>
    </message>
    <message>
        <source>&amp;Protocol:</source>
        <translation>&amp;Protokoll:</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Rechner:</translation>
    </message>
    <message>
        <source>P&amp;ort:</source>
        <translation>P&amp;ort:</translation>
    </message>
    <message>
        <source>Over raw TCP the window cannot change the camera&apos;s line speed: it can only join a camera that already runs at its connection speed, with the server&apos;s line set to it. Reset joins it again instead of resetting it.</source>
        <translation>Über reines TCP kann das Fenster die Leitungsgeschwindigkeit der Kamera nicht ändern: Es kann nur zu einer Kamera hinzukommen, die schon mit ihrer Verbindungsgeschwindigkeit läuft, und die Leitung des Servers muss darauf eingestellt sein. Zurücksetzen verbindet dann erneut, statt die Kamera zurückzusetzen.</translation>
    </message>
    <message>
        <source>The camera&apos;s server should listen on a trusted network or behind an SSH tunnel: anyone who reaches it controls the camera.</source>
        <translation>Der Server der Kamera sollte nur in einem vertrauenswürdigen Netz oder hinter einem SSH-Tunnel lauschen: Wer ihn erreicht, steuert die Kamera.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a host name or an address.</source>
        <translation>„%1“ ist kein Rechnername und keine Adresse.</translation>
    </message>
</context>
<context>
    <name>OptionsPage</name>
    <message>
        <source>Automatic Gain Control Error</source>
        <translation>Fehler: Automatische Verstärkung</translation>
    </message>
    <message>
        <source>Automatic White Balance Error</source>
        <translation>Fehler: Automatischer Weißabgleich</translation>
    </message>
    <message>
        <source>Horizontal Mirror Error</source>
        <translation>Fehler: Horizontal spiegeln</translation>
    </message>
    <message>
        <source>Vertical Flip Error</source>
        <translation>Fehler: Vertikal kippen</translation>
    </message>
    <message>
        <source>Black And White Mode Error</source>
        <translation>Fehler: Schwarzweißmodus</translation>
    </message>
    <message>
        <source>Negative Mode Error</source>
        <translation>Fehler: Negativmodus</translation>
    </message>
    <message>
        <source>Test Mode Error</source>
        <translation>Fehler: Testmodus</translation>
    </message>
    <message>
        <source>Color Tracking Error</source>
        <translation>Fehler: Farbverfolgung</translation>
    </message>
    <message>
        <source>Camera Brightness Apply Error</source>
        <translation>Fehler: Helligkeit anwenden</translation>
    </message>
    <message>
        <source>Camera Brightness Reset Error</source>
        <translation>Fehler: Helligkeit zurücksetzen</translation>
    </message>
    <message>
        <source>Camera Contrast Apply Error</source>
        <translation>Fehler: Kontrast anwenden</translation>
    </message>
    <message>
        <source>Camera Contrast Reset Error</source>
        <translation>Fehler: Kontrast zurücksetzen</translation>
    </message>
    <message>
        <source>Register Read Error</source>
        <translation>Fehler: Register lesen</translation>
    </message>
    <message>
        <source>Register Write Error</source>
        <translation>Fehler: Register schreiben</translation>
    </message>
    <message>
        <source>Set Pan Servo Position Error</source>
        <translation>Fehler: Position des Schwenkservos setzen</translation>
    </message>
    <message>
        <source>Pan Servo Position Apply Error</source>
        <translation>Fehler: Position des Schwenkservos anwenden</translation>
    </message>
    <message>
        <source>Pan Servo Position Reset Error</source>
        <translation>Fehler: Position des Schwenkservos zurücksetzen</translation>
    </message>
    <message>
        <source>Set Tilt Servo Position Error</source>
        <translation>Fehler: Position des Neigeservos setzen</translation>
    </message>
    <message>
        <source>Tilt Servo Position Apply Error</source>
        <translation>Fehler: Position des Neigeservos anwenden</translation>
    </message>
    <message>
        <source>Tilt Servo Position Reset Error</source>
        <translation>Fehler: Position des Neigeservos zurücksetzen</translation>
    </message>
    <message>
        <source>Automatic Pan Error</source>
        <translation>Fehler: Automatisches Schwenken</translation>
    </message>
    <message>
        <source>Automatic Pan Reversed Error</source>
        <translation>Fehler: Automatisches Schwenken umkehren</translation>
    </message>
    <message>
        <source>Automatic Pan Apply Error</source>
        <translation>Fehler: Automatisches Schwenken anwenden</translation>
    </message>
    <message>
        <source>Automatic Pan Reset Error</source>
        <translation>Fehler: Automatisches Schwenken zurücksetzen</translation>
    </message>
    <message>
        <source>Automatic Tilt Error</source>
        <translation>Fehler: Automatisches Neigen</translation>
    </message>
    <message>
        <source>Automatic Tilt Reversed Error</source>
        <translation>Fehler: Automatisches Neigen umkehren</translation>
    </message>
    <message>
        <source>Automatic Tilt Apply Error</source>
        <translation>Fehler: Automatisches Neigen anwenden</translation>
    </message>
    <message>
        <source>Automatic Tilt Reset Error</source>
        <translation>Fehler: Automatisches Neigen zurücksetzen</translation>
    </message>
    <message>
        <source>Noise Filter Apply Error</source>
        <translation>Fehler: Rauschfilter anwenden</translation>
    </message>
    <message>
        <source>Noise Filter Reset Error</source>
        <translation>Fehler: Rauschfilter zurücksetzen</translation>
    </message>
    <message>
        <source>Inverted Filter On Error</source>
        <translation>Fehler: Invertierter Filter ein</translation>
    </message>
    <message>
        <source>Inverted Filter Off Error</source>
        <translation>Fehler: Invertierter Filter aus</translation>
    </message>
    <message>
        <source>Pan Output Error</source>
        <translation>Fehler: Schwenk-Pin als Ausgang</translation>
    </message>
    <message>
        <source>Pan Output Low Error</source>
        <translation>Fehler: Schwenk-Pin niedrig</translation>
    </message>
    <message>
        <source>Pan Output High Error</source>
        <translation>Fehler: Schwenk-Pin hoch</translation>
    </message>
    <message>
        <source>Tilt Output Error</source>
        <translation>Fehler: Neige-Pin als Ausgang</translation>
    </message>
    <message>
        <source>Tilt Output Low Error</source>
        <translation>Fehler: Neige-Pin niedrig</translation>
    </message>
    <message>
        <source>Tilt Output High Error</source>
        <translation>Fehler: Neige-Pin hoch</translation>
    </message>
    <message>
        <source>Monitor On Error</source>
        <translation>Fehler: Monitor ein</translation>
    </message>
    <message>
        <source>Monitor Off Error</source>
        <translation>Fehler: Monitor aus</translation>
    </message>
    <message>
        <source>Monitor Freeze Error</source>
        <translation>Fehler: Monitorbild einfrieren</translation>
    </message>
    <message>
        <source>Monitor Signal Error</source>
        <translation>Fehler: Monitorsignal</translation>
    </message>
    <message>
        <source>LED On Error</source>
        <translation>Fehler: LED ein</translation>
    </message>
    <message>
        <source>LED Off Error</source>
        <translation>Fehler: LED aus</translation>
    </message>
    <message>
        <source>LED Frequency Apply Error</source>
        <translation>Fehler: LED-Frequenz anwenden</translation>
    </message>
    <message>
        <source>LED Frequency Reset Error</source>
        <translation>Fehler: LED-Frequenz zurücksetzen</translation>
    </message>
    <message>
        <source>Poll Mode Error</source>
        <translation>Fehler: Abfragemodus</translation>
    </message>
    <message>
        <source>Switching Mode Error</source>
        <translation>Fehler: Wechselmodus</translation>
    </message>
    <message>
        <source>Line Mode Error</source>
        <translation>Fehler: Zeilenmodus</translation>
    </message>
    <message>
        <source>Histogram Tracking Error</source>
        <translation>Fehler: Histogrammverfolgung</translation>
    </message>
    <message>
        <source>Get Tracking Window Error</source>
        <translation>Fehler: Verfolgungsfenster abfragen</translation>
    </message>
    <message>
        <source>Tracking Window Apply Error</source>
        <translation>Fehler: Verfolgungsfenster anwenden</translation>
    </message>
    <message>
        <source>Tracking Window Reset Error</source>
        <translation>Fehler: Verfolgungsfenster zurücksetzen</translation>
    </message>
    <message>
        <source>Get Tracking Parameters Error</source>
        <translation>Fehler: Verfolgungsparameter abfragen</translation>
    </message>
    <message>
        <source>Tracking Parameters Apply Error</source>
        <translation>Fehler: Verfolgungsparameter anwenden</translation>
    </message>
    <message>
        <source>Tracking Parameters Reset Error</source>
        <translation>Fehler: Verfolgungsparameter zurücksetzen</translation>
    </message>
    <message>
        <source>Get Status Update Error</source>
        <translation>Fehler: Status abfragen</translation>
    </message>
</context>
<context>
    <name>PacketStream</name>
    <message>
        <source>Track Color Error</source>
        <translation>Fehler: Farbe verfolgen</translation>
    </message>
    <message>
        <source>Track Window Error</source>
        <translation>Fehler: Fenster verfolgen</translation>
    </message>
    <message>
        <source>Get Mean Error</source>
        <translation>Fehler: Mittelwerte abrufen</translation>
    </message>
    <message>
        <source>Get Histogram Error</source>
        <translation>Fehler: Histogramm abrufen</translation>
    </message>
    <message>
        <source>%1 is running: press its Stop button on the Tracking page to end it.</source>
        <translation>%1 läuft: Beenden Sie es mit seiner Schaltfläche „Anhalten“ auf der Seite Verfolgung.</translation>
    </message>
    <message>
        <source>Get Data Packet Error</source>
        <translation>Fehler: Datenpaket abrufen</translation>
    </message>
    <message>
        <source>Idle Camera Error</source>
        <translation>Fehler: Kamera anhalten</translation>
    </message>
</context>
<context>
    <name>PictureCapture</name>
    <message>
        <source>Dump Bitmap Error</source>
        <translation>Fehler: Bitmap auf Karte speichern</translation>
    </message>
    <message>
        <source>Dump Frame Error</source>
        <translation>Fehler: Bild auf Karte speichern</translation>
    </message>
    <message>
        <source>Send Bitmap Error</source>
        <translation>Fehler: Bitmap abrufen</translation>
    </message>
    <message>
        <source>Send Frame Error</source>
        <translation>Fehler: Bild abrufen</translation>
    </message>
    <message>
        <source>columns</source>
        <translation>Spalten</translation>
    </message>
</context>
<context>
    <name>PictureReplay</name>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Close Pictures</source>
        <translation>Bilder schließen</translation>
    </message>
    <message>
        <source>Show the pictures one after another at the pace they were recorded at</source>
        <translation>Die Bilder nacheinander im Takt ihrer Aufzeichnung zeigen</translation>
    </message>
    <message>
        <source>The session holds no whole frame or bitmap.</source>
        <translation>Die Sitzung enthält kein vollständiges Bild und keine vollständige Bitmap.</translation>
    </message>
    <message>
        <source>Pictures of %1: %2 frames, %3 cycles</source>
        <translation>Bilder aus %1: %2 Bilder, %3 Durchgänge</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
</context>
<context>
    <name>RecordControls</name>
    <message>
        <source>Record</source>
        <translation>Aufzeichnen</translation>
    </message>
    <message>
        <source>Not recording</source>
        <translation>Keine Aufzeichnung</translation>
    </message>
    <message>
        <source>%1%2: %3 packets, %4</source>
        <translation>%1%2: %3 Pakete, %4</translation>
    </message>
    <message>
        <source> (stopped)</source>
        <translation> (angehalten)</translation>
    </message>
    <message>
        <source>Cannot record to %1: %2</source>
        <translation>Aufzeichnung in %1 nicht möglich: %2</translation>
    </message>
    <message>
        <source>The recording to %1 stopped: %2. What was recorded until then is kept.</source>
        <translation>Die Aufzeichnung in %1 wurde beendet: %2. Was bis dahin aufgezeichnet wurde, bleibt erhalten.</translation>
    </message>
    <message>
        <source>Records every packet of the streams to a new file, named after the time it starts, until unticked; the arrow chooses the file and its format</source>
        <translation>Zeichnet jedes Paket der Datenströme in einer neuen Datei auf, benannt nach ihrem Beginn, bis es abgewählt wird; der Pfeil wählt die Datei und ihr Format</translation>
    </message>
    <message>
        <source>Record to…</source>
        <translation>Aufzeichnen in …</translation>
    </message>
    <message>
        <source>Asks for the file and its format (CSV or JSON lines) and records into it</source>
        <translation>Fragt nach der Datei und ihrem Format (CSV oder JSON-Zeilen) und zeichnet darin auf</translation>
    </message>
    <message>
        <source>CSV (*.csv);;JSON lines (*.jsonl *.json *.ndjson)</source>
        <translation>CSV (*.csv);;JSON-Zeilen (*.jsonl *.json *.ndjson)</translation>
    </message>
    <message>
        <source>Record To</source>
        <translation>Aufzeichnen in</translation>
    </message>
</context>
<context>
    <name>RecordingLoader</name>
    <message>
        <source>Reading %1...</source>
        <translation>%1 wird gelesen...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Open Recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
</context>
<context>
    <name>RecordingMenu</name>
    <message>
        <source>Open &amp;Recording...</source>
        <translation>&amp;Aufzeichnung öffnen...</translation>
    </message>
    <message>
        <source>Plays a recording of packets on the Tracking page, without a camera</source>
        <translation>Spielt eine Paketaufzeichnung auf der Seite Verfolgung ab, ohne Kamera</translation>
    </message>
    <message>
        <source>Record &amp;Session...</source>
        <translation>&amp;Sitzung aufzeichnen...</translation>
    </message>
    <message>
        <source>Records every byte sent to the camera and received from it to a session file</source>
        <translation>Zeichnet jedes an die Kamera gesendete und von ihr empfangene Byte in einer Sitzungsdatei auf</translation>
    </message>
    <message>
        <source>Open Recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>%1 - Replay of %2</source>
        <translation>%1 - Wiedergabe von %2</translation>
    </message>
    <message>
        <source>Replaying %1: camera actions are refused until it is closed</source>
        <translation>Wiedergabe von %1: Kameraaktionen werden bis zum Schließen abgelehnt</translation>
    </message>
    <message>
        <source>Record Session</source>
        <translation>Sitzung aufzeichnen</translation>
    </message>
    <message>
        <source>Sessions (*.session);;All files (*)</source>
        <translation>Sitzungen (*.session);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot record the session to %1: %2</source>
        <translation>Die Sitzung kann nicht in %1 aufgezeichnet werden: %2</translation>
    </message>
    <message>
        <source>The session recording to %1 stopped: %2. What was recorded until then is kept.</source>
        <translation>Die Sitzungsaufzeichnung in %1 wurde beendet: %2. Was bis dahin aufgezeichnet wurde, bleibt erhalten.</translation>
    </message>
    <message>
        <source>Recordings (*.csv *.json *.jsonl *.ndjson *.session);;All files (*)</source>
        <translation>Aufzeichnungen (*.csv *.json *.jsonl *.ndjson *.session);;Alle Dateien (*)</translation>
    </message>
</context>
<context>
    <name>RecordingNotice</name>
    <message>
        <source>1 packet</source>
        <translation>1 Paket</translation>
    </message>
    <message>
        <source>%1 packets</source>
        <translation>%1 Pakete</translation>
    </message>
    <message>
        <source>Recorded %1 to %2</source>
        <translation>%1 aufgezeichnet in %2</translation>
    </message>
    <message>
        <source>Recorded the session (%1) to %2</source>
        <translation>Sitzung (%1) aufgezeichnet in %2</translation>
    </message>
    <message>
        <source>Recording %1: %2, %3</source>
        <translation>Aufzeichnung %1: %2, %3</translation>
    </message>
    <message>
        <source>Recording the session to %1: %2, %3</source>
        <translation>Sitzungsaufzeichnung in %1: %2, %3</translation>
    </message>
</context>
<context>
    <name>RecordingParser</name>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>a tracking packet needs mx, my, x1, y1, x2, y2, pixels and confidence</source>
        <translation>ein Tracking-Paket braucht mx, my, x1, y1, x2, y2, pixels und confidence</translation>
    </message>
    <message>
        <source>a statistics packet needs the means, medians, modes and deviations</source>
        <translation>ein Statistikpaket braucht die Mittelwerte, Mediane, Modalwerte und Abweichungen</translation>
    </message>
    <message>
        <source>the channel is 0, 1 or 2</source>
        <translation>der Kanal ist 0, 1 oder 2</translation>
    </message>
    <message>
        <source>a histogram has 1, 2, 4 ... 64 bins of 0 to 255</source>
        <translation>ein Histogramm hat 1, 2, 4 ... 64 Klassen von 0 bis 255</translation>
    </message>
    <message>
        <source>a bitmap has 600 bytes of 0 to 255</source>
        <translation>eine Bitmap hat 600 Bytes von 0 bis 255</translation>
    </message>
    <message>
        <source>the time is not a local time as 2026-05-01T14:03:07.125+02:00</source>
        <translation>die Uhrzeit ist keine Ortszeit wie 2026-05-01T14:03:07.125+02:00</translation>
    </message>
    <message>
        <source>more than %1 cells</source>
        <translation>mehr als %1 Zellen</translation>
    </message>
    <message>
        <source>a header line of unknown columns</source>
        <translation>eine Kopfzeile mit unbekannten Spalten</translation>
    </message>
    <message>
        <source>a row before the header line</source>
        <translation>eine Zeile vor der Kopfzeile</translation>
    </message>
    <message>
        <source>a row of a packet type without a header</source>
        <translation>eine Zeile eines Pakettyps ohne Kopfzeile</translation>
    </message>
    <message>
        <source>%1 cells where the header has %2</source>
        <translation>%1 Zellen, wo die Kopfzeile %2 hat</translation>
    </message>
    <message>
        <source>the elapsed time is not a number of seconds from 0 to 86400</source>
        <translation>die verstrichene Zeit ist keine Sekundenzahl von 0 bis 86400</translation>
    </message>
    <message>
        <source>not a JSON object</source>
        <translation>kein JSON-Objekt</translation>
    </message>
    <message>
        <source>an unknown packet type</source>
        <translation>ein unbekannter Pakettyp</translation>
    </message>
    <message>
        <source>an object of unknown members</source>
        <translation>ein Objekt mit unbekannten Feldern</translation>
    </message>
</context>
<context>
    <name>ReplayBar</name>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Shows the next packet and pauses</source>
        <translation>Zeigt das nächste Paket und hält an</translation>
    </message>
    <message>
        <source>1x</source>
        <translation>1x</translation>
    </message>
    <message>
        <source>4x</source>
        <translation>4x</translation>
    </message>
    <message>
        <source>As fast as possible</source>
        <translation>So schnell wie möglich</translation>
    </message>
    <message>
        <source>Close Recording</source>
        <translation>Aufzeichnung schließen</translation>
    </message>
    <message>
        <source>Replay of %1</source>
        <translation>Wiedergabe von %1</translation>
    </message>
    <message>
        <source>packet %1 of %2, %3 s of %4 s</source>
        <translation>Paket %1 von %2, %3 s von %4 s</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>ReplayController</name>
    <message>
        <source>Open Recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>Stop the stream or wait for the action to end before opening a recording.</source>
        <translation>Beenden Sie den Datenstrom oder warten Sie das Ende der Aktion ab, bevor Sie eine Aufzeichnung öffnen.</translation>
    </message>
    <message>
        <source>Cannot play %1: %2</source>
        <translation>%1 kann nicht abgespielt werden: %2</translation>
    </message>
    <message>
        <source>%1 is played up to a line it cannot read: %2</source>
        <translation>%1 wird bis zu einer unlesbaren Zeile abgespielt: %2</translation>
    </message>
    <message>
        <source>A recording is playing. Close it (Close Recording) to use the camera.</source>
        <translation>Eine Aufzeichnung wird abgespielt. Schließen Sie sie (Aufzeichnung schließen), um die Kamera zu verwenden.</translation>
    </message>
    <message>
        <source>Another recording is being read.</source>
        <translation>Eine andere Aufzeichnung wird gerade gelesen.</translation>
    </message>
    <message>
        <source>a recording to replay</source>
        <translation>eine abzuspielende Aufzeichnung</translation>
    </message>
    <message>
        <source>The file holds no packets.</source>
        <translation>Die Datei enthält keine Pakete.</translation>
    </message>
</context>
<context>
    <name>SettingsProfile</name>
    <message>
        <source>not a settings file: %1 at character %2</source>
        <translation>keine Einstellungsdatei: %1 bei Zeichen %2</translation>
    </message>
    <message>
        <source>not a settings file: no settings object</source>
        <translation>keine Einstellungsdatei: kein Einstellungsobjekt</translation>
    </message>
    <message>
        <source>not a settings file: no format number</source>
        <translation>keine Einstellungsdatei: keine Formatnummer</translation>
    </message>
    <message>
        <source>written by a newer program (format %1; this one reads format %2 and older)</source>
        <translation>von einem neueren Programm geschrieben (Format %1; dieses liest Format %2 und ältere)</translation>
    </message>
    <message>
        <source>unknown setting &quot;%1&quot;</source>
        <translation>unbekannte Einstellung „%1“</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a group of settings</source>
        <translation>„%1“ ist keine Gruppe von Einstellungen</translation>
    </message>
    <message>
        <source>unknown setting &quot;%1.%2&quot;</source>
        <translation>unbekannte Einstellung „%1.%2“</translation>
    </message>
    <message>
        <source>the setting &quot;%1&quot; is missing</source>
        <translation>die Einstellung „%1“ fehlt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be true or false</source>
        <translation>„%1“ muss true oder false sein</translation>
    </message>
    <message>
        <source>&quot;%1&quot; must be a whole number</source>
        <translation>„%1“ muss eine ganze Zahl sein</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is %2, outside %3 to %4</source>
        <translation>„%1“ ist %2, außerhalb von %3 bis %4</translation>
    </message>
    <message>
        <source>automatic gain control</source>
        <translation>automatische Verstärkungsregelung</translation>
    </message>
    <message>
        <source>automatic white balance</source>
        <translation>automatischer Weißabgleich</translation>
    </message>
    <message>
        <source>horizontal mirror</source>
        <translation>horizontale Spiegelung</translation>
    </message>
    <message>
        <source>vertical flip</source>
        <translation>vertikales Kippen</translation>
    </message>
    <message>
        <source>black and white mode</source>
        <translation>Schwarzweißmodus</translation>
    </message>
    <message>
        <source>negative mode</source>
        <translation>Negativmodus</translation>
    </message>
    <message>
        <source>test mode</source>
        <translation>Testmodus</translation>
    </message>
    <message>
        <source>color tracking (YCbCr)</source>
        <translation>Farbverfolgung (YCbCr)</translation>
    </message>
    <message>
        <source>brightness</source>
        <translation>Helligkeit</translation>
    </message>
    <message>
        <source>contrast</source>
        <translation>Kontrast</translation>
    </message>
    <message>
        <source>tracking window</source>
        <translation>Verfolgungsfenster</translation>
    </message>
    <message>
        <source>tracking parameters</source>
        <translation>Verfolgungsparameter</translation>
    </message>
    <message>
        <source>noise filter</source>
        <translation>Rauschfilter</translation>
    </message>
    <message>
        <source>inverted filter</source>
        <translation>invertierter Filter</translation>
    </message>
    <message>
        <source>poll mode</source>
        <translation>Abfragemodus</translation>
    </message>
    <message>
        <source>switching mode</source>
        <translation>Wechselmodus</translation>
    </message>
    <message>
        <source>line mode</source>
        <translation>Zeilenmodus</translation>
    </message>
    <message>
        <source>histogram tracking</source>
        <translation>Histogramm der verfolgten Pixel</translation>
    </message>
    <message>
        <source>monitor</source>
        <translation>Monitor</translation>
    </message>
    <message>
        <source>monitor freeze</source>
        <translation>Monitor einfrieren</translation>
    </message>
    <message>
        <source>monitor signal</source>
        <translation>Monitorsignal</translation>
    </message>
    <message>
        <source>LED</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>pan pin output</source>
        <translation>Schwenk-Pin als Ausgang</translation>
    </message>
    <message>
        <source>tilt pin output</source>
        <translation>Neige-Pin als Ausgang</translation>
    </message>
    <message>
        <source>pan servo</source>
        <translation>Schwenkservo</translation>
    </message>
    <message>
        <source>tilt servo</source>
        <translation>Neigeservo</translation>
    </message>
    <message>
        <source>automatic pan gains</source>
        <translation>Verstärkungen des automatischen Schwenkens</translation>
    </message>
    <message>
        <source>automatic tilt gains</source>
        <translation>Verstärkungen des automatischen Neigens</translation>
    </message>
    <message>
        <source>automatic pan</source>
        <translation>automatisches Schwenken</translation>
    </message>
    <message>
        <source>automatic tilt</source>
        <translation>automatisches Neigen</translation>
    </message>
    <message>
        <source>%1 (%2) is above its maximum (%3)</source>
        <translation>%1 (%2) liegt über seinem Maximum (%3)</translation>
    </message>
    <message>
        <source>a settings file</source>
        <translation>eine Einstellungsdatei</translation>
    </message>
    <message>
        <source>the file has more than the %1 a settings file may have</source>
        <translation>die Datei hat mehr als die %1, die eine Einstellungsdatei haben darf</translation>
    </message>
</context>
<context>
    <name>ThresholdLab</name>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Cr</source>
        <translation>Cr</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Cb</source>
        <translation>Cb</translation>
    </message>
    <message>
        <source>Threshold Lab</source>
        <translation>Schwellenlabor</translation>
    </message>
    <message>
        <source>RGB</source>
        <translation>RGB</translation>
    </message>
    <message>
        <source>YCbCr</source>
        <translation>YCbCr</translation>
    </message>
    <message>
        <source>The colour space the camera tracks in (Color Tracking (YCbCr Mode) on the Options page)</source>
        <translation>Der Farbraum, in dem die Kamera verfolgt (Farbverfolgung (YCbCr-Modus) auf der Seite Optionen)</translation>
    </message>
    <message>
        <source>Colour space</source>
        <translation>Farbraum</translation>
    </message>
    <message>
        <source>Only horizontal runs of more than this many matching pixels are tracked</source>
        <translation>Nur waagerechte Folgen von mehr als so vielen passenden Pixeln werden verfolgt</translation>
    </message>
    <message>
        <source>Noise filter</source>
        <translation>Rauschfilter</translation>
    </message>
    <message>
        <source>Inverted filter</source>
        <translation>Invertierter Filter</translation>
    </message>
    <message>
        <source>Track the pixels outside the ranges</source>
        <translation>Die Pixel außerhalb der Bereiche verfolgen</translation>
    </message>
    <message>
        <source>Confidence level of From Selection: the share of the selection&apos;s colours the ranges take in at least</source>
        <translation>Konfidenzniveau für „Aus Auswahl“: der Anteil der Farben der Auswahl, den die Bereiche mindestens aufnehmen</translation>
    </message>
    <message>
        <source>From Selection</source>
        <translation>Aus Auswahl</translation>
    </message>
    <message>
        <source>Set the ranges from the selected region&apos;s colours, as Track Selection does, without sending them</source>
        <translation>Die Bereiche aus den Farben der Auswahl setzen, wie „Auswahl verfolgen“, ohne sie zu senden</translation>
    </message>
    <message>
        <source>Pick</source>
        <translation>Aufnehmen</translation>
    </message>
    <message>
        <source>While held, a click on the picture widens the ranges to take in the pixel&apos;s colour</source>
        <translation>Solange gedrückt, erweitert ein Klick ins Bild die Bereiche um die Farbe des Pixels</translation>
    </message>
    <message>
        <source>Apply to Camera</source>
        <translation>An Kamera senden</translation>
    </message>
    <message>
        <source>Send the ranges and filters to the camera, then fetch its bitmap and compare</source>
        <translation>Die Bereiche und Filter an die Kamera senden, dann ihre Bitmap holen und vergleichen</translation>
    </message>
    <message>
        <source>%1 both %2 predicted only %3 camera only</source>
        <translation>%1 beide %2 nur vorhergesagt %3 nur Kamera</translation>
    </message>
    <message>
        <source>Predicted: no frame</source>
        <translation>Vorhergesagt: kein Bild</translation>
    </message>
    <message>
        <source>Predicted: %1 of %2 tracking pixels</source>
        <translation>Vorhergesagt: %1 von %2 Verfolgungspixeln</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Anpassen</translation>
    </message>
    <message>
        <source>Find the ranges that best pick out the object in a selection drawn loosely around it</source>
        <translation>Die Bereiche finden, die das locker umrahmte Objekt der Auswahl am besten herausgreifen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Go back to the ranges before the last Fit, From Selection, Pick or change of colour space (%1)</source>
        <translation>Zu den Bereichen vor dem letzten Anpassen, Aus Auswahl, Aufnehmen oder Farbraumwechsel zurückkehren (%1)</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Put the colour space and the six thresholds on the clipboard as text</source>
        <translation>Den Farbraum und die sechs Schwellen als Text in die Zwischenablage legen</translation>
    </message>
    <message>
        <source>Fit: nothing in the selection stands out from its surroundings</source>
        <translation>Anpassen: Nichts in der Auswahl hebt sich von seiner Umgebung ab</translation>
    </message>
    <message>
        <source>Fit: %1 tracking pixels judged the object; the ranges overlap them by %2 %</source>
        <translation>Anpassen: %1 Tracking-Pixel als Objekt erkannt; die Bereiche überdecken sie zu %2 %</translation>
    </message>
    <message>
        <source>Overlap: apply to compare with the camera</source>
        <translation>Überdeckung: zum Vergleich mit der Kamera anwenden</translation>
    </message>
    <message>
        <source>Overlap: %1 % of the tracked pixels (both %2, predicted only %3, camera only %4)</source>
        <translation>Überdeckung: %1 % der verfolgten Pixel (beide %2, nur Vorhersage %3, nur Kamera %4)</translation>
    </message>
    <message>
        <source>The whole bitmap agrees on %1 % of its pixels</source>
        <translation>Die ganze Bitmap stimmt in %1 % ihrer Pixel überein</translation>
    </message>
</context>
<context>
    <name>TrackingPage</name>
    <message>
        <source>Step Test Error</source>
        <translation>Fehler: Sprungtest</translation>
    </message>
    <message>
        <source>Connect to a camera first.</source>
        <translation>Verbinden Sie sich zuerst mit einer Kamera.</translation>
    </message>
    <message>
        <source>A step test needs a continuous stream: untick Poll Mode on the Options page first.</source>
        <translation>Ein Sprungtest braucht einen fortlaufenden Datenstrom: Schalten Sie zuerst den Abfragemodus auf der Seite Optionen aus.</translation>
    </message>
    <message>
        <source>The servo&apos;s pin is a digital output: untick its Pin Output on the Options page first.</source>
        <translation>Der Pin des Servos ist ein digitaler Ausgang: Schalten Sie zuerst seinen Pin-Ausgang auf der Seite Optionen aus.</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
</context>
<context>
    <name>TransferProgress</name>
    <message>
        <source>%1 of %2 %3</source>
        <translation>%1 von %2 %3</translation>
    </message>
    <message>
        <source>about %1 s left</source>
        <translation>noch etwa %1 s</translation>
    </message>
    <message>
        <source>about %1 min %2 s left</source>
        <translation>noch etwa %1 min %2 s</translation>
    </message>
    <message>
        <source>about %1 h %2 min left</source>
        <translation>noch etwa %1 h %2 min</translation>
    </message>
</context>
<context>
    <name>TuningTab</name>
    <message>
        <source>Servo Tuning</source>
        <translation>Servoabstimmung</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Schwenken</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>Neigen</translation>
    </message>
</context>
<context>
    <name>TuningView</name>
    <message>
        <source>Error (pixels)</source>
        <translation>Abweichung (Pixel)</translation>
    </message>
    <message>
        <source>Seconds</source>
        <translation>Sekunden</translation>
    </message>
    <message>
        <source>Pan error (x)</source>
        <translation>Schwenkabweichung (x)</translation>
    </message>
    <message>
        <source>Tilt error (y)</source>
        <translation>Neigeabweichung (y)</translation>
    </message>
    <message>
        <source>The tracking error shows here while automatic pan or tilt is on and a tracking stream runs.</source>
        <translation>Die Verfolgungsabweichung erscheint hier, solange automatisches Schwenken oder Neigen an ist und ein Verfolgungsdatenstrom läuft.</translation>
    </message>
    <message>
        <source>Seconds since the step</source>
        <translation>Sekunden seit dem Sprung</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Schwenken</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>Neigen</translation>
    </message>
    <message>
        <source> us</source>
        <translation> µs</translation>
    </message>
    <message>
        <source>Where the servo is parked before the step, from the centre (1500 us)</source>
        <translation>Wo der Servo vor dem Sprung geparkt wird, von der Mitte (1500 µs) aus</translation>
    </message>
    <message>
        <source>Step Test</source>
        <translation>Sprungtest</translation>
    </message>
    <message>
        <source>Parks the servo at the offset, applies the Options page&apos;s gains for the axis, switches automatic tracking on and records the error for up to 5 s</source>
        <translation>Parkt den Servo beim Versatz, wendet die Verstärkungen der Seite Optionen für die Achse an, schaltet die automatische Verfolgung ein und zeichnet die Abweichung bis zu 5 s lang auf</translation>
    </message>
    <message>
        <source>Clear Runs</source>
        <translation>Läufe leeren</translation>
    </message>
    <message>
        <source>Axis:</source>
        <translation>Achse:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Versatz:</translation>
    </message>
    <message>
        <source>Cancel Step Test</source>
        <translation>Sprungtest abbrechen</translation>
    </message>
    <message>
        <source>%1 P %2 D %3%4</source>
        <translation>%1 P %2 D %3%4</translation>
    </message>
    <message>
        <source> reversed</source>
        <translation> umgekehrt</translation>
    </message>
    <message>
        <source>overshoot %1 %</source>
        <translation>Überschwingen %1 %</translation>
    </message>
    <message>
        <source>rise time %1 s</source>
        <translation>Anstiegszeit %1 s</translation>
    </message>
    <message>
        <source>settling time %1 s</source>
        <translation>Einschwingzeit %1 s</translation>
    </message>
    <message>
        <source>steady-state error %1 px</source>
        <translation>bleibende Abweichung %1 px</translation>
    </message>
    <message>
        <source>Suggest Gains</source>
        <translation>Verstärkungen vorschlagen</translation>
    </message>
    <message>
        <source>Runs step tests of the axis with other gains and suggests the gains that settle fastest without overshooting by more than 10 %</source>
        <translation>Führt Sprungtests der Achse mit anderen Verstärkungen aus und schlägt die Verstärkungen vor, die am schnellsten einschwingen, ohne um mehr als 10 % überzuschwingen</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source>at most </source>
        <translation>höchstens </translation>
    </message>
    <message>
        <source>How long the search may run its step tests</source>
        <translation>Wie lange die Suche ihre Sprungtests laufen lassen darf</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Anwenden</translation>
    </message>
    <message>
        <source>Applies the suggested gains through the Options page</source>
        <translation>Wendet die vorgeschlagenen Verstärkungen über die Seite Optionen an</translation>
    </message>
    <message>
        <source>Save as Preset</source>
        <translation>Als Vorgabe speichern</translation>
    </message>
    <message>
        <source>Keeps the suggested gains, with the other axis&apos;s gains of the Options page, as a gain preset</source>
        <translation>Behält die vorgeschlagenen Verstärkungen, mit denen der anderen Achse von der Seite Optionen, als Verstärkungsvorgabe</translation>
    </message>
    <message>
        <source>Cancel Search</source>
        <translation>Suche abbrechen</translation>
    </message>
    <message>
        <source>Searching: the first run tries the gains the camera has now.</source>
        <translation>Suche läuft: Der erste Lauf probiert die Verstärkungen, die die Kamera jetzt hat.</translation>
    </message>
    <message>
        <source>P %1 D %2</source>
        <translation>P %1 D %2</translation>
    </message>
    <message>
        <source>Best so far: %1, settling in %2 s.</source>
        <translation>Bisher am besten: %1, eingeschwungen in %2 s.</translation>
    </message>
    <message>
        <source>Search done: %1.</source>
        <translation>Suche fertig: %1.</translation>
    </message>
    <message>
        <source>Nothing to search: %1</source>
        <translation>Nichts zu suchen: %1</translation>
    </message>
    <message>
        <source>nothing to measure: the target fills the frame, so its centre is the frame&apos;s whatever the servo does. Narrow the thresholds to the target.</source>
        <translation>nichts zu messen: Das Ziel füllt das Bild, also ist seine Mitte die des Bildes, was der Servo auch tut. Die Schwellen enger um das Ziel legen.</translation>
    </message>
    <message>
        <source>nothing to measure: the error never left the %1 px band around the centre. Park the servo further off, or check that it turns the camera.</source>
        <translation>nichts zu messen: Die Abweichung verließ nie das Band von %1 px um die Mitte. Den Servo weiter weg parken oder prüfen, ob er die Kamera dreht.</translation>
    </message>
    <message>
        <source>did not settle (lost the target after %1 s)</source>
        <translation>nicht eingeschwungen (Ziel nach %1 s verloren)</translation>
    </message>
    <message>
        <source>did not settle (still %1 px off after %2 s)</source>
        <translation>nicht eingeschwungen (nach %2 s noch %1 px daneben)</translation>
    </message>
    <message>
        <source>1 run</source>
        <translation>1 Lauf</translation>
    </message>
    <message>
        <source>%1 runs</source>
        <translation>%1 Läufe</translation>
    </message>
    <message>
        <source>Searching: %1 in %2 of %3 s.</source>
        <translation>Suche läuft: %1 in %2 von %3 s.</translation>
    </message>
    <message>
        <source>%1 in %2 s</source>
        <translation>%1 in %2 s</translation>
    </message>
    <message>
        <source>stopped after %1 s, as it could not settle sooner than the best so far</source>
        <translation>nach %1 s beendet, da er nicht früher einschwingen konnte als die bisher besten</translation>
    </message>
    <message>
        <source>Suggested: %1, settling in %2 s</source>
        <translation>Vorschlag: %1, eingeschwungen in %2 s</translation>
    </message>
    <message>
        <source>Your gains %1 settle soonest, in %2 s.</source>
        <translation>Ihre Verstärkungen %1 schwingen am schnellsten ein, in %2 s.</translation>
    </message>
    <message>
        <source>%1, %2 % sooner than %3 (%4 s).</source>
        <translation>%1, %2 % schneller als %3 (%4 s).</translation>
    </message>
    <message>
        <source>%1; %2 did not meet the limits.</source>
        <translation>%1; %2 hielt die Grenzen nicht ein.</translation>
    </message>
    <message>
        <source>Time limit reached: %1.</source>
        <translation>Zeitgrenze erreicht: %1.</translation>
    </message>
    <message>
        <source>Search cancelled: %1.</source>
        <translation>Suche abgebrochen: %1.</translation>
    </message>
    <message>
        <source>Search stopped after %1: a step test failed.</source>
        <translation>Suche nach %1 beendet: Ein Sprungtest schlug fehl.</translation>
    </message>
    <message>
        <source>No gains settled within 10 % overshoot and 2 px; if the error grows, tick Reverse PD Control.</source>
        <translation>Keine Verstärkungen schwangen mit höchstens 10 % Überschwingen und 2 px ein; wenn die Abweichung wächst, PD-Regelung umkehren ankreuzen.</translation>
    </message>
    <message>
        <source>Applied: the camera has %1 now.</source>
        <translation>Angewendet: Die Kamera hat jetzt %1.</translation>
    </message>
    <message>
        <source>The camera&apos;s gains could not be put back to %1; reconnecting applies them.</source>
        <translation>Die Verstärkungen der Kamera ließen sich nicht auf %1 zurücksetzen; Neu verbinden wendet sie an.</translation>
    </message>
    <message>
        <source>The camera has %1 until you apply the suggestion.</source>
        <translation>Die Kamera hat %1, bis Sie den Vorschlag anwenden.</translation>
    </message>
    <message>
        <source>The camera has %1 again.</source>
        <translation>Die Kamera hat wieder %1.</translation>
    </message>
</context>
<context>
    <name>ViewingPage</name>
    <message>
        <source>Enter the Confidence Level</source>
        <translation>Konfidenzniveau eingeben</translation>
    </message>
    <message>
        <source>Confidence Interval Level coefficient</source>
        <translation>Koeffizient des Konfidenzintervalls</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Anpassen</translation>
    </message>
    <message>
        <source>Fit the picture to the view (the wheel zooms about the pointer; drag with the middle button, or hold Space, to pan)</source>
        <translation>Das Bild in die Ansicht einpassen (das Mausrad zoomt um den Zeiger; Ziehen mit der mittleren Taste oder mit gedrückter Leertaste verschiebt)</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>One frame pixel on one screen pixel</source>
        <translation>Ein Bildpixel auf einem Bildschirmpixel</translation>
    </message>
    <message>
        <source>%1 %</source>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Selection %1 x %2 pixels</source>
        <translation>Auswahl %1 x %2 Pixel</translation>
    </message>
    <message>
        <source>Open Recording</source>
        <translation>Aufzeichnung öffnen</translation>
    </message>
    <message>
        <source>Cannot show the pictures of %1: %2</source>
        <translation>Die Bilder aus %1 können nicht gezeigt werden: %2</translation>
    </message>
</context>
</TS>
