// The model classes of the catalogue, CModel01 to CModel39: each is the
// row of kModelRows with its number.
#pragma once

#include "catalogue_model.h"

// The number handed to the base is all that sets one class apart from the next; none adds fields
// or overrides. The constructor takes no arguments because NewModel creates the class without any.
class CModel01 : public CCatalogueModel { public: CModel01() : CCatalogueModel(1) {} };
// Class name, constructor argument and position in kModelFactories must carry the same number. The
// compiler does not compare them, so a copied line with an unchanged argument would build and
// describe another row's product.
class CModel02 : public CCatalogueModel { public: CModel02() : CCatalogueModel(2) {} };
class CModel03 : public CCatalogueModel { public: CModel03() : CCatalogueModel(3) {} };
class CModel04 : public CCatalogueModel { public: CModel04() : CCatalogueModel(4) {} };
class CModel05 : public CCatalogueModel { public: CModel05() : CCatalogueModel(5) {} };
class CModel06 : public CCatalogueModel { public: CModel06() : CCatalogueModel(6) {} };
class CModel07 : public CCatalogueModel { public: CModel07() : CCatalogueModel(7) {} };
// The argument is written without the leading zero of the class name: 08 is not a valid octal
// literal, and 010 would mean 8.
class CModel08 : public CCatalogueModel { public: CModel08() : CCatalogueModel(8) {} };
class CModel09 : public CCatalogueModel { public: CModel09() : CCatalogueModel(9) {} };
class CModel10 : public CCatalogueModel { public: CModel10() : CCatalogueModel(10) {} };
class CModel11 : public CCatalogueModel { public: CModel11() : CCatalogueModel(11) {} };
class CModel12 : public CCatalogueModel { public: CModel12() : CCatalogueModel(12) {} };
class CModel13 : public CCatalogueModel { public: CModel13() : CCatalogueModel(13) {} };
class CModel14 : public CCatalogueModel { public: CModel14() : CCatalogueModel(14) {} };
class CModel15 : public CCatalogueModel { public: CModel15() : CCatalogueModel(15) {} };
class CModel16 : public CCatalogueModel { public: CModel16() : CCatalogueModel(16) {} };
class CModel17 : public CCatalogueModel { public: CModel17() : CCatalogueModel(17) {} };
class CModel18 : public CCatalogueModel { public: CModel18() : CCatalogueModel(18) {} };
class CModel19 : public CCatalogueModel { public: CModel19() : CCatalogueModel(19) {} };
// CreateModel(20) calls entry 19 of kModelFactories, which constructs this class; 20 then selects
// the row whose number is 20, at index 19 of kModelRows.
class CModel20 : public CCatalogueModel { public: CModel20() : CCatalogueModel(20) {} };
class CModel21 : public CCatalogueModel { public: CModel21() : CCatalogueModel(21) {} };
class CModel22 : public CCatalogueModel { public: CModel22() : CCatalogueModel(22) {} };
class CModel23 : public CCatalogueModel { public: CModel23() : CCatalogueModel(23) {} };
class CModel24 : public CCatalogueModel { public: CModel24() : CCatalogueModel(24) {} };
class CModel25 : public CCatalogueModel { public: CModel25() : CCatalogueModel(25) {} };
class CModel26 : public CCatalogueModel { public: CModel26() : CCatalogueModel(26) {} };
class CModel27 : public CCatalogueModel { public: CModel27() : CCatalogueModel(27) {} };
class CModel28 : public CCatalogueModel { public: CModel28() : CCatalogueModel(28) {} };
class CModel29 : public CCatalogueModel { public: CModel29() : CCatalogueModel(29) {} };
// Constructing any of these classes brings up the process-wide collaborators, so an instance is
// not a cheap way to look up a product's values.
class CModel30 : public CCatalogueModel { public: CModel30() : CCatalogueModel(30) {} };
class CModel31 : public CCatalogueModel { public: CModel31() : CCatalogueModel(31) {} };
class CModel32 : public CCatalogueModel { public: CModel32() : CCatalogueModel(32) {} };
class CModel33 : public CCatalogueModel { public: CModel33() : CCatalogueModel(33) {} };
class CModel34 : public CCatalogueModel { public: CModel34() : CCatalogueModel(34) {} };
class CModel35 : public CCatalogueModel { public: CModel35() : CCatalogueModel(35) {} };
class CModel36 : public CCatalogueModel { public: CModel36() : CCatalogueModel(36) {} };
class CModel37 : public CCatalogueModel { public: CModel37() : CCatalogueModel(37) {} };
class CModel38 : public CCatalogueModel { public: CModel38() : CCatalogueModel(38) {} };
// The highest number. A further model needs its class here, a row in kModelRows, an entry in
// kModelFactories and a larger kModelCount, all changed together.
class CModel39 : public CCatalogueModel { public: CModel39() : CCatalogueModel(39) {} };
