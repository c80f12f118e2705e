/*
 * Supplies the fixed phrases of the page as two constant tables, one per language, which
 * page_words hands out by reference. Entries bind to the fields of Words by position alone, so
 * adding, dropping or moving a field means the same change at the same place in both tables. Many
 * entries are fragments set around a name or number, so the blanks and punctuation at their ends
 * are part of the text. The header's extern declarations give these const objects external
 * linkage; without them each would be local to its source file.
 */
#include "frame/page/page_words.h"

namespace frame {

// The legend and the cut_1 text contain markup (b and i tags, an entity), so escaping them would
// show the tags as text; the legend's class names must match the style sheet's. Adjacent literals
// with no comma between them form one entry.
const Words kEnglishWords = {
    "en",
    "Frame map of ",
    "equipment", "equipment",
    "frame", "frames",
    "placed variable", "placed variables",
    "conflict", "conflicts",
    "fault line", "fault lines",
    "variable placed", "variables placed",
    "Bits:<b class=c0></b>placed variable<i class=g></i>free<i class=s></i>free space after the last one"
    "<i class=o></i>past the frame's length<i class=f></i>free rows, drawn as one band<i class=x></i>wanted by two variables",
    "Frames",
    {"Equipment", "Frame", "Data type", "Start", "Length", "Faults"},
    "Variable lines outside any frame",
    "(variable lines outside any frame)",
    "These lines come before the first frame; with no frame key yet, each is read as a variable of no frame.",
    "These lines come after the equipment line of ",
    " and before its first frame; they are matched against the key of the frame before, ",
    "Equipment ", ", type ",
    "line ",
    ": ", "bit ", " is held already; ",
    "the variable is refused",
    "the variable keeps ",
    "bit ", "bits ", " to ",
    ", of ", " asked for",
    "free: ", "free space: ", "past the frame's length: ",
    ": wanted by a second variable",
    "bit",
    " &middot; the frame is longer than the ", " bits of the map; only those are drawn",
    "the run ended here",
    "The run ended before this picture was drawn.",
    "The run ended at a fault: ", ". The map ends with its Internal Error Number line.",
    ",",
    false,
};

// The no-break space before a colon or semicolon keeps it from wrapping onto a line of its own.
// the_bit and bit, equal in English, differ here ("le bit ", "bit "), so they need separate
// fields.
const Words kFrenchWords = {
    "fr",
    "Carte des trames de ",
    "équipement", "équipements",
    "trame", "trames",
    "variable placée", "variables placées",
    "conflit", "conflits",
    "ligne en défaut", "lignes en défaut",
    "variable placée", "variables placées",
    "Bits\u00a0:<b class=c0></b>variable placée<i class=g></i>libre<i class=s></i>espace libre après "
    "la dernière<i class=o></i>au-delà de la longueur de la trame<i class=f></i>lignes "
    "libres, dessinées en une bande<i class=x></i>voulu par deux variables",
    "Trames",
    {"Équipement", "Trame", "Type de données", "Début", "Longueur", "Défauts"},
    "Lignes de variables hors de toute trame",
    "(lignes de variables hors de toute trame)",
    "Ces lignes précèdent la première trame\u00a0; sans clé de trame encore, chacune "
    "est lue comme une variable sans trame.",
    "Ces lignes suivent la ligne d'équipement de ",
    " et précèdent sa première trame\u00a0; elles sont comparées à la clé "
    "de la trame précédente, ",
    "Équipement ", ", type ",
    "ligne ",
    "\u00a0: ", "le bit ", " est déjà pris\u00a0; ",
    "la variable est refusée",
    "la variable garde ",
    "bit ", "bits ", " à ",
    ", sur ", " demandés",
    "libre\u00a0: ", "espace libre\u00a0: ", "au-delà de la longueur de la trame\u00a0: ",
    "\u00a0: voulu par une seconde variable",
    "bit",
    " &middot; la trame dépasse les ", " bits de la carte\u00a0; seuls ceux-ci sont dessinés",
    "l'exécution s'est arrêtée ici",
    "L'exécution s'est arrêtée avant que cette image soit dessinée.",
    "L'exécution s'est arrêtée sur une faute\u00a0: ",
    ". La carte se termine par sa ligne Internal Error Number.",
    "\u202f",
    true,
};

}  // namespace frame
