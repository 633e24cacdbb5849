// The four tables of the documents model: fields, calculated fields and table options.
#include "TvaqTarnModelBelege.h"

#include "table/Table.h"

#include <initializer_list>

namespace {

// Short names keep the field lists below readable as tables. Only the string entries give a length
// there.
constexpr FieldType S = FieldType::String;
constexpr FieldType M = FieldType::Memo;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType F = FieldType::Float;
constexpr FieldType B = FieldType::Boolean;
constexpr FieldType D = FieldType::Date;
constexpr FieldType DT = FieldType::DateTime;

// Creates an integer field whose value comes from the table's onCalcFields handler, so each field
// added here needs a handler that sets it.
void addCalculated(Table *ATable, const char *AName)
{
    ATable->addField(QString::fromLatin1(AName), I, 0, FieldKind::Calculated);
}

// HasInfo: 1 when the row's info text is not empty.
void hasInfoCalc(Table *ATable, const QString &AInfoField)
{
    // The field name is captured by value because the handler outlives this call. The assignment
    // replaces an earlier handler, so a further calculated field of the same table must be set in
    // this one too.
    ATable->events().onCalcFields = [AInfoField](Table &t) {
        t.field(QStringLiteral("HasInfo"))->setAsInteger(t.field(AInfoField)->asString().isEmpty() ? 0 : 1);
    };
}

} // namespace

void TvaqTarnModelBelege::DefineTables()
{
    // For each table the fields come first, then calculated fields with their handler; change
    // logging and opening follow at the end, once all fields exist.
    AddFields(memDaBereich, {{"dab_bez", S, 50}, {"dab_id", I}, {"dab_typ", I}});

    AddFields(memDaKopf, {{"dak_id", I},          {"dak_gfkreis", S, 3},   {"dak_gfnr", S, 10},
                          {"dak_nakurz", S, 7},   {"dak_fertig", S, 1},    {"dak_import", S, 1},
                          {"dak_timestamp", DT},  {"dak_datum", D},        {"dak_dabid", I},
                          {"dak_gruppe", S, 50},  {"dak_bez1", S, 50},     {"dak_bez2", S, 50},
                          {"dak_info", M},        {"dak_info2", M},        {"dak_info3", M},
                          {"dak_gfguid", S, 38},  {"dak_ladress", S, 7},   {"dak_rechan", S, 7},
                          {"dak_vertreter", S, 7}, {"dak_extgfnr", S, 15}, {"dak_nacharbeit", S, 1},
                          {"AnzDvw", I}});
    // Added between the two lists, which places it after AnzDvw and before LagerbestandVerf in the
    // field order.
    addCalculated(memDaKopf, "Actions");
    AddFields(memDaKopf, {{"LagerbestandVerf", I}, {"PPSAGFStatus", I}});
    memDaKopf->events().onCalcFields = [](Table &t) { t.field(QStringLiteral("Actions"))->setAsInteger(0); };
    // The empty text hides no head; the call sets how heads are compared, ignoring case and
    // without partial matches.
    memDaKopf->setFilterText(QString(), FilterOption::CaseInsensitive | FilterOption::NoPartialCompare);

    // The scan code builds names from the prefix and a shared ending, as in dap_mengeks and
    // das_mengeks. A field renamed in only one of the two position tables is no longer found
    // there.
    AddFields(memDaPos, {{"dap_id", I},           {"dap_dakid", I},         {"dap_artnr", S, 15},
                         {"dap_bez1", S, 50},     {"dap_bez2", S, 50},      {"dap_menge", F},
                         {"dap_mengeks", F},      {"dap_timestamp", DT},    {"dap_ktyp", I},
                         {"dap_fertig", S, 1},    {"dap_ean", S, 15},       {"dap_mhd", D},
                         {"dap_mhdks", D},        {"dap_einh", S, 3},       {"dap_faguid", S, 38},
                         {"dap_rabatt1", F},      {"dap_netto", F},         {"dap_pnetto", F},
                         {"dap_anzscann", I},     {"dap_spid", I},          {"dap_sort", I},
                         {"dap_gewicht", F},      {"dap_gewichtks", F},     {"dap_lb_inaktiv", B},
                         {"lo_kz", S, 15},        {"lp_kz", S, 15},         {"dap_ldatum", D},
                         {"dap_lpidnr_std", I},   {"dap_loidnr_std", I},    {"dap_info", M},
                         {"HasSubPos", B},        {"LagerbestandGesamt", F}, {"LagerbestandAbzK", F},
                         {"LagerbestandVerf", I}, {"AnzDVW", B}});
    addCalculated(memDaPos, "HasInfo");
    hasInfoCalc(memDaPos, QStringLiteral("dap_info"));

    // das_ktyp is text while dap_ktyp is an integer, so code serving both tables must read it as
    // text and convert it, as the scan entry does.
    AddFields(memDaPosSub, {{"das_id", I},           {"das_dapid", I},          {"das_artnr", S, 15},
                            {"das_bez1", S, 50},     {"das_bez2", S, 50},       {"das_menge", F},
                            {"das_mengeks", F},      {"das_timestamp", DT},     {"das_ktyp", S, 1},
                            {"das_fertig", S, 1},    {"das_ean", S, 15},        {"das_mhd", D},
                            {"das_mhdks", D},        {"das_einh", S, 3},        {"das_fsguid", S, 38},
                            {"das_rabatt1", F},      {"das_anzscann", I},       {"das_spid", I},
                            {"das_sort", I},         {"das_gewicht", F},        {"das_gewichtks", F},
                            {"das_lb_inaktiv", B},   {"das_lort", S, 15},       {"lo_kz", S, 15},
                            {"lp_kz", S, 15},        {"das_Info", M},           {"LagerbestandGesamt", F},
                            {"LagerbestandAbzK", F}, {"LagerbestandVerf", I},   {"AnzDvw", B}});
    addCalculated(memDaPosSub, "HasInfo");
    // The info field is spelled das_Info here, unlike dap_info, and the handler is given that same
    // spelling.
    hasInfoCalc(memDaPosSub, QStringLiteral("das_Info"));

    // Only the position tables log their changes, and logging is on before they open. Areas and
    // heads get no change log here.
    for (Table *table : {memDaPos, memDaPosSub})
        table->setChangeLogEnabled(true);
    for (Table *table : {memDaBereich, memDaKopf, memDaPos, memDaPosSub})
        table->open();
}
