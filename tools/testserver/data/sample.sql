-- Sample data of the test application server: schema and rows, loaded into a fresh
-- SQLite database at every start. Statements end with a semicolon at the end of a line.
-- Column names are the ones the client reads; the server's answers select them by name.
--
-- Demo users (password in brackets): LAGER1 (lager1), LAGER2 (lager2), CHEF (chef123),
-- GESPERRT (gesperrt, locked), PRAKTIKANT (praktikant, no client allowed yet), DISPO (dispo),
-- AUSHILFE (aushilfe).
-- Passwords are stored as PBKDF2-SHA256 (20000 rounds).

-- ---------------------------------------------------------------- clients and users

CREATE TABLE mandant (
  ma_kz   TEXT PRIMARY KEY,
  ma_name TEXT NOT NULL
);
INSERT INTO mandant VALUES ('01', 'Brenner Logistik GmbH');
INSERT INTO mandant VALUES ('02', 'Brenner Handel KG');

-- bn_level: 0 beginner .. 4 programmer; bn_mandanten: allowed clients, comma separated.
CREATE TABLE benutzer (
  bn_id        INTEGER PRIMARY KEY,
  bn_name      TEXT NOT NULL UNIQUE,
  bn_salt      TEXT NOT NULL,
  bn_hash      TEXT NOT NULL,
  bn_level     INTEGER NOT NULL DEFAULT 0,
  bn_mandant   TEXT NOT NULL REFERENCES mandant(ma_kz),
  bn_mandanten TEXT NOT NULL,
  bn_aktiv     INTEGER NOT NULL DEFAULT 1
);
INSERT INTO benutzer VALUES (11, 'LAGER1', 'b640d975c8b6bfd63eb524ee878f2e9b', 'f5ba4b67ecf73cd6a790eea73b1266b9bbd2212457b56a700f0d62cfaefc96b2', 1, '01', '01', 1);
INSERT INTO benutzer VALUES (12, 'LAGER2', 'd85fc052fb3f53c08c67fd3bbb618bc7', 'be7b096bfad827d5432aa3a6d91bf4f49adaed2ba814d103488c6d24e1ea098f', 0, '02', '02', 1);
INSERT INTO benutzer VALUES (20, 'CHEF', '10c6f4ce261d318ba60064cbc271798e', '2b68e1384c0273f1203a7c1827dc5d75c8c64486852c708754801a64e1700f95', 3, '01', '01,02', 1);
INSERT INTO benutzer VALUES (30, 'GESPERRT', 'd90e369a8ce239a263e5540cbe6271f1', '7ed6d5e7a3486363a4a3c1433c6923298f2ccb83dde22b39667e37955930fdc0', 0, '01', '01', 0);
INSERT INTO benutzer VALUES (40, 'PRAKTIKANT', '2a79e045d0295566942be3c5ad90152e', '793894b0dde5259a8a4c98f8183ee499c3cec9d36aba6423b84da06aed135309', 0, '01', '', 1);
-- the client list keeps the server's order; AUSHILFE works in a client outside its list
INSERT INTO benutzer VALUES (21, 'DISPO', '465d50dfade506a96f6892a8d4f88b8a', '060ebbeb013b9b58fb2c9c2ed8aec96eeb301c762405c074932af446ce62a598', 2, '01', '02,01', 1);
INSERT INTO benutzer VALUES (22, 'AUSHILFE', '9bfe5b6355a5a1893a19b5a9b8fb6a15', '6da89f9929496e000a88c9eba19dca2dd746c90dc155949e9ba17950f62b141f', 0, '01', '02,03', 1);

-- ---------------------------------------------------------------- configuration
-- SType 'D' defines a setting and holds its default, 'S' holds a value that was set.
-- cfd_mandant '' is the general value; cfg_suffix 'J' marks a setting per suffix.
-- NULL and empty texts are kept apart on purpose (the client's look-up depends on it).

CREATE TABLE config (
  cfg_id      INTEGER PRIMARY KEY,
  SType       TEXT NOT NULL,
  cfg_kz      TEXT NOT NULL DEFAULT 'S',
  cfg_section TEXT NOT NULL,
  cfg_key     TEXT NOT NULL,
  cfd_mandant TEXT,
  cfg_suffix  TEXT NOT NULL DEFAULT 'N',
  cfd_suffix  TEXT,
  ValueString TEXT,
  ValueInt    INTEGER,
  ValueDate   TEXT,
  ValueFloat  REAL,
  ValueBool   INTEGER,
  ValueMemo   TEXT,
  cfg_app     TEXT NOT NULL DEFAULT 'vaqTarn'
);
-- definitions with defaults
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Allgemein', 'AnzahlKommaMenge', '', 2);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Allgemein', 'ArtikelInfoTyp', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueString) VALUES ('D', 'Allgemein', 'ArtikelCustomField1', '', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueString) VALUES ('D', 'Allgemein', 'ArtikelCustomField2', '', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueString) VALUES ('D', 'Allgemein', 'ArtikelCustomField3', '', NULL);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Allgemein', 'ScannModus', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Allgemein', 'HMKommissionieren', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Allgemein', 'HMWareneingang', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Allgemein', 'HMNachmagazinierung', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueFloat) VALUES ('D', 'Kommissionieren', 'MengePositionNeu', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Kommissionieren', 'FertigProzUeberbucht', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Kommissionieren', 'FertigProzUnterbucht', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Kommissionieren', 'MengeVorschlagLautBestand', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Kommissionieren', 'NurFreiVerwendbareLBS', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Kommissionieren', 'BelegAbschliessenModus', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueString) VALUES ('D', 'Kommissionieren', 'VersandartikelBedingung', '', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueMemo) VALUES ('D', 'Kommissionieren', 'VersandartikelGruppierung', '', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Kommissionieren', 'VersandButtonWidth', '', 160);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Kommissionieren', 'VersandButtonHeight', '', 70);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, ValueMemo) VALUES ('D', 'Kommissionieren', 'EinfuegeModusBedingung', '', 'J', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, ValueString) VALUES ('D', 'Kommissionieren', 'DruckenDruckart', '', 'J', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueFloat) VALUES ('D', 'Wareneingang', 'MengePositionNeu', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Wareneingang', 'BelegAbschliessenModus', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, ValueString) VALUES ('D', 'Wareneingang', 'DruckenDruckart', '', 'J', '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Lager', 'Bestandsgenau', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Lager', 'AbgangBuchenMengeneingabe', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('D', 'Lager', 'ZugangBuchenMengeneingabe', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Umbuchen', 'MengenEingabeType', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Umbuchen', 'LagerplatzScann', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Umbuchen', 'NurFreiVerwendbareLBS', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'Umbuchen', 'MengeVorschlagLautBestand', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'DokumentenVerwaltung', 'AktivBelegeKopf', '', 0);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'DokumentenVerwaltung', 'AktivBelegePositionen', '', 0);
INSERT INTO config (SType, cfg_kz, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('D', 'M', 'Module', 'Dokumentenverwaltung', '', 1);
-- values that were set (general client '')
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('S', 'Allgemein', 'AnzahlKommaMenge', '', 3);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueString) VALUES ('S', 'Allgemein', 'ArtikelCustomField1', '', 'al_lagerhinweis');
-- the restocking tile is on (the client reads the general value only: its settings are loaded
-- before the login); restocking proposals exist in client 01
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('S', 'Allgemein', 'HMNachmagazinierung', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('S', 'Kommissionieren', 'FertigProzUeberbucht', '', 10);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('S', 'Kommissionieren', 'FertigProzUnterbucht', '', 5);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('S', 'Kommissionieren', 'MengeVorschlagLautBestand', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueString) VALUES ('S', 'Kommissionieren', 'VersandartikelBedingung', '', 'art_gruppe = ''VERS''');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueMemo) VALUES ('S', 'Kommissionieren', 'VersandartikelGruppierung', '', 'art_gruppe AS gruppe , art_gruppebez AS gruppebez');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, cfd_suffix, ValueMemo) VALUES ('S', 'Kommissionieren', 'EinfuegeModusBedingung', '', 'J', '1', 'al_art = ''E''');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, cfd_suffix, ValueMemo) VALUES ('S', 'Kommissionieren', 'EinfuegeModusBedingung', '', 'J', NULL, '');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, cfd_suffix, ValueString) VALUES ('S', 'Kommissionieren', 'DruckenDruckart', '', 'J', '1', 'LIEFERSCHEIN');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, cfg_suffix, cfd_suffix, ValueString) VALUES ('S', 'Wareneingang', 'DruckenDruckart', '', 'J', '', 'WE-ETIKETT');
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('S', 'Lager', 'Bestandsgenau', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('S', 'Lager', 'AbgangBuchenMengeneingabe', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('S', 'DokumentenVerwaltung', 'AktivBelegeKopf', '', 1);
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) VALUES ('S', 'DokumentenVerwaltung', 'AktivBelegePositionen', '', 1);
-- a value of one client company only: no read of the client takes it
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) VALUES ('S', 'Allgemein', 'AnzahlKommaMenge', '02', 0);
-- another application's row: not sent to vaqTarn
INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt, cfg_app) VALUES ('S', 'Allgemein', 'AnzahlKommaMenge', '', 4, 'vaqKasse');

-- ---------------------------------------------------------------- field definitions and layouts

CREATE TABLE tabdef (
  fieldname              TEXT PRIMARY KEY,
  displaylabel           TEXT,
  displayformat          TEXT,
  defaultexpression      TEXT,
  editmask               TEXT,
  alternatecaption       TEXT,
  cust_displaylabel      TEXT,
  cust_displayformat     TEXT,
  cust_defaultexpression TEXT,
  cust_editmask          TEXT,
  cust_alternatecaption  TEXT
);
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dak_gfnr', 'Beleg-Nr.');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dak_gfkreis', 'Kreis');
INSERT INTO tabdef (fieldname, displaylabel, displayformat) VALUES ('dak_datum', 'Datum', 'dd.mm.yyyy');
INSERT INTO tabdef (fieldname, displaylabel, alternatecaption) VALUES ('dak_nakurz', 'Kunde', 'Kundenkurzname');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dak_bez1', 'Bezeichnung');
INSERT INTO tabdef (fieldname, displaylabel, cust_displaylabel) VALUES ('dak_info', 'Info', 'Hinweis Lager');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dak_guid', '***intern');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dap_sort', 'Pos.');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dap_artnr', 'Artikel-Nr.');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dap_bez1', 'Bezeichnung');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dap_bez2', 'Bezeichnung 2');
INSERT INTO tabdef (fieldname, displaylabel, displayformat) VALUES ('dap_menge', 'Menge', '#,##0.000');
INSERT INTO tabdef (fieldname, displaylabel, displayformat, cust_displayformat) VALUES ('dap_mengeks', 'Menge Kom.', '#,##0.000', '#,##0.00');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dap_einh', 'Einheit');
INSERT INTO tabdef (fieldname, displaylabel, displayformat) VALUES ('dap_gewicht', 'Gewicht', '#,##0.000 kg');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('art_nr', 'Artikel-Nr.');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('art_bez1', 'Bezeichnung');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('art_ean', 'EAN');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('lo_kz', 'Lagerort');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('lp_kz', 'Lagerplatz');
INSERT INTO tabdef (fieldname, displaylabel, displayformat) VALUES ('lbs_menge', 'Bestand', '#,##0.000');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('lew_charge', 'Charge');
INSERT INTO tabdef (fieldname, displaylabel, displayformat) VALUES ('lew_datum', 'MHD', 'dd.mm.yyyy');
INSERT INTO tabdef (fieldname, displaylabel) VALUES ('dv_bez', 'Dokument');
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dab_bez', 'Bereich', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dak_extgfnr', 'Ext. Beleg-Nr.', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dak_bez2', 'Bezeichnung 2', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dak_info2', 'Info 2', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dak_fertig', 'Status', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dak_gfguid', '***intern', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('LagerbestandVerf', 'Best-Kz', NULL, 'Lagerbestand verfügbar', NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('PPSAGFStatus', 'PPS', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dap_fertig', 'Status', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('dap_faguid', '***intern', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('LagerbestandGesamt', 'Bestand', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('HasInfo', 'Info', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('AnzDvw', 'Dvw', NULL, 'Anzahl Dokumente', NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('HasSubPos', '***HasSubPos', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_artnr', 'Artikel-Nr.', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_bez1', 'Bezeichnung', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_bez2', 'Bezeichnung 2', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_menge', 'Menge', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_einh', 'Einheit', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_mengeks', 'Menge Kom.', '#,##0.000', NULL, NULL, '#,##0.00');
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('das_fertig', 'Status', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('neu_datetime', 'Datum', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('artnr', 'Artikel-Nr.', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('art_bez2', 'Bezeichnung 2', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('art_einh', 'Einheit', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('lbs_lzr_idnr', 'LZR-ID', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('BelegNr', 'Beleg-Nr.', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_lbs_fv', 'Bestand (FV)', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_lbs_qs', 'Bestand (QS)', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_res', NULL, '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_bes', NULL, '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('Bestand4Artikel', 'Bestand (Artikel)', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('Belegt', 'Belegt', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('IsFixerLP', 'Std', NULL, 'Fixer Lagerplatz', NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('lp_fix_artnr', 'Fixer Artikel', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('lzr_id', 'LzrIdNr', NULL, 'LZR', 'Ladungsträger', NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_kom_a', 'kom. Auftrag', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_kom', 'kom. Gesamt', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_wa', 'WA. Bestellung', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_buchen', 'Menge', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('menge_buchen_leh', 'Menge LEH', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('lbm_guid', '***intern', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('LoKz', 'Lagerort', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('ZuLpKz', 'Zu Lagerplatz', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('VonLoKz', 'Von Lagerort', NULL, NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('VonLoMenge', 'Bestand Von-Lagerort', '#,##0.000', NULL, NULL, NULL);
INSERT INTO tabdef (fieldname, displaylabel, displayformat, alternatecaption, cust_alternatecaption, cust_displayformat) VALUES ('VorschlagMenge', 'Vorschlag', '#,##0.000', NULL, NULL, NULL);

-- vd_ut_art: 'T' team, 'U' private user, '*' everybody. vd_default 'J' marks the default row.
CREATE TABLE viewdata (
  vd_id        INTEGER PRIMARY KEY,
  vd_key       TEXT NOT NULL,
  vd_name      TEXT NOT NULL,
  vd_data      BLOB,
  vd_default   TEXT NOT NULL DEFAULT 'N',
  vd_user_team TEXT NOT NULL DEFAULT '',
  vd_ut_art    TEXT NOT NULL DEFAULT '*',
  vd_style     TEXT NOT NULL DEFAULT '',
  UNIQUE (vd_key, vd_name)
);
INSERT INTO viewdata (vd_key, vd_name, vd_data, vd_default, vd_ut_art, vd_style) VALUES ('TVIEWDAKOPF.TVDAKOPF', 'Layout tvDaKopf', X'7661714C61796F75740A', 'J', '*', '');
INSERT INTO viewdata (vd_key, vd_name, vd_data, vd_default, vd_ut_art, vd_style) VALUES ('TVIEWDAKOPF.TVDAKOPF', 'Kompakt', X'7661714C61796F75740A6B6F6D70616B74', 'N', '*', 'Kompakt');

-- ---------------------------------------------------------------- master data

CREATE TABLE lagerort (
  lo_idnr        INTEGER PRIMARY KEY,
  lo_mandant     TEXT NOT NULL,
  lo_kz          TEXT NOT NULL,
  lo_bezeichnung TEXT,
  lo_m_kz        TEXT,
  lo_aktiv       INTEGER NOT NULL DEFAULT 1,
  lo_lagerplatz  INTEGER NOT NULL DEFAULT 1
);
INSERT INTO lagerort VALUES (1, '01', 'HL', 'Hauptlager', 'H', 1, 1);
INSERT INTO lagerort VALUES (2, '01', 'KL', 'Kommissionierlager', 'K', 1, 1);
INSERT INTO lagerort VALUES (3, '01', 'QS', 'Qualitaetssicherung', 'Q', 1, 0);
INSERT INTO lagerort VALUES (7, '02', 'AL', 'Aussenlager Sued', 'A', 1, 1);

CREATE TABLE lagerplatz (
  lp_idnr        INTEGER PRIMARY KEY,
  lp_lo_idnr     INTEGER NOT NULL REFERENCES lagerort(lo_idnr),
  lp_kz          TEXT NOT NULL,
  lp_bezeichnung TEXT,
  lp_breite      REAL,
  lp_tiefe       REAL,
  lp_hoehe       REAL,
  lp_regal_zeile INTEGER,
  lp_regal_lp    INTEGER,
  lp_regal_hp    INTEGER,
  lp_regal_pp    INTEGER,
  lp_fix_artnr   TEXT
);
INSERT INTO lagerplatz VALUES (101, 1, '01-01-1', 'Regal 01 Fach 1 unten', 1.2, 0.8, 1.5, 1, 1, 1, 1, NULL);
INSERT INTO lagerplatz VALUES (102, 1, '01-01-2', 'Regal 01 Fach 1 Mitte', 1.2, 0.8, 1.2, 1, 1, 2, 1, NULL);
INSERT INTO lagerplatz VALUES (103, 1, '01-02-1', 'Regal 01 Fach 2 unten', 1.2, 1.0, 1.8, 1, 2, 1, 1, NULL);
INSERT INTO lagerplatz VALUES (104, 1, '02-01-1', 'Regal 02 Fach 1 unten', 0.8, 0.6, 1.0, 2, 1, 1, 1, NULL);
INSERT INTO lagerplatz VALUES (105, 1, '02-01-2', 'Regal 02 Fach 1 Mitte', 0.8, 0.6, 1.0, 2, 1, 2, 1, NULL);
INSERT INTO lagerplatz VALUES (201, 2, 'K-A-01', 'Kommissionierplatz A01', 0.6, 0.4, 0.4, 1, 1, 1, 1, '4711');
INSERT INTO lagerplatz VALUES (202, 2, 'K-A-02', 'Kommissionierplatz A02', 0.6, 0.4, 0.4, 1, 2, 1, 1, '4712');
INSERT INTO lagerplatz VALUES (203, 2, 'K-A-03', 'Kommissionierplatz A03', 0.6, 0.4, 0.4, 1, 3, 1, 1, NULL);
INSERT INTO lagerplatz VALUES (204, 2, 'K-A-04', 'Kommissionierplatz A04', 0.6, 0.4, 0.4, 1, 4, 1, 1, NULL);
INSERT INTO lagerplatz VALUES (701, 7, 'AS-01', 'Aussenlager Stellplatz 1', 1.2, 0.8, 2.0, 1, 1, 1, 1, NULL);

-- Units (tab_kz 'E'); pallets have tab_cvar1 'PAL' with width and depth in tab_nvar1/2.
CREATE TABLE tabelle (
  tab_kz          TEXT NOT NULL,
  tab_code        TEXT NOT NULL,
  tab_bezeichnung TEXT,
  tab_cvar1       TEXT,
  tab_nvar1       REAL,
  tab_nvar2       REAL,
  PRIMARY KEY (tab_kz, tab_code)
);
INSERT INTO tabelle VALUES ('E', 'STK', 'Stueck', '', NULL, NULL);
INSERT INTO tabelle VALUES ('E', 'KG', 'Kilogramm', '', NULL, NULL);
INSERT INTO tabelle VALUES ('E', 'KAR', 'Karton', 'VPE', NULL, NULL);
INSERT INTO tabelle VALUES ('E', 'EUR', 'Europalette', 'PAL', 1.2, 0.8);
INSERT INTO tabelle VALUES ('E', 'IND', 'Industriepalette', 'PAL', 1.2, 1.0);
INSERT INTO tabelle VALUES ('E', 'HPA', 'Halbpalette', 'PAL', 0.8, 0.6);

-- Articles with their warehouse data (al_*); art_gruppe 'VERS' marks shipping articles.
-- al_art is the supplier kind: 'E' purchase, 'P' production, 'F' outside production.
CREATE TABLE artikel (
  art_nr         TEXT PRIMARY KEY,
  art_mandant    TEXT NOT NULL,
  art_bez1       TEXT NOT NULL,
  art_bez2       TEXT,
  art_ean        TEXT,
  art_einh       TEXT NOT NULL,
  art_vk_einh    TEXT,
  art_vk_menge   REAL,
  art_gruppe     TEXT,
  art_gruppebez  TEXT,
  al_bestnr      TEXT,
  al_einh        TEXT,
  al_bests       REAL,
  al_uevp1_einh  TEXT,
  al_uevp1_hoehe REAL,
  al_uevp1_menge REAL,
  al_art         TEXT NOT NULL DEFAULT 'E',
  al_charge      INTEGER NOT NULL DEFAULT 0,
  al_lagerhinweis TEXT
);
INSERT INTO artikel VALUES ('4711', '01', 'Schrauben M6x40', 'verzinkt, DIN 933', '4006381333931', 'STK', 'KAR', 100, 'BEF', 'Befestigung', 'S-M6-40', 'KAR', 100, 'EUR', 1.1, 4800, 'E', 0, 'Regal 01');
INSERT INTO artikel VALUES ('4712', '01', 'Muttern M6', 'verzinkt, DIN 934', '4006381333948', 'STK', 'KAR', 200, 'BEF', 'Befestigung', 'M-M6', 'KAR', 200, 'EUR', 0.9, 9600, 'E', 0, NULL);
INSERT INTO artikel VALUES ('5001', '01', 'Speiseoel raffiniert', '1 l Flasche', '4012345678901', 'STK', 'KAR', 12, 'LEB', 'Lebensmittel', 'OEL-1L', 'KAR', 12, 'EUR', 1.4, 720, 'E', 1, 'MHD beachten');
INSERT INTO artikel VALUES ('5002', '01', 'Weizenmehl Type 405', '1 kg Beutel', '4012345678918', 'KG', 'KAR', 10, 'LEB', 'Lebensmittel', 'MEHL-405', 'KAR', 10, 'EUR', 1.6, 800, 'P', 1, NULL);
INSERT INTO artikel VALUES ('6001', '01', 'Akkuschrauber 18V', 'mit 2 Akkus im Koffer', '4098765432109', 'STK', 'STK', 1, 'WZG', 'Werkzeug', 'AS-18V', 'STK', 1, 'EUR', 1.2, 40, 'F', 0, 'Seriennummer erfassen');
INSERT INTO artikel VALUES ('9001', '01', 'Versandkarton gross', '600x400x400 mm', '4000000090013', 'STK', 'STK', 1, 'VERS', 'Verpackung', NULL, 'STK', 1, NULL, NULL, NULL, 'E', 0, NULL);
INSERT INTO artikel VALUES ('9002', '01', 'Versandkarton klein', '300x200x200 mm', '4000000090020', 'STK', 'STK', 1, 'VERS', 'Verpackung', NULL, 'STK', 1, NULL, NULL, NULL, 'E', 0, NULL);
INSERT INTO artikel VALUES ('9010', '01', 'Fuellmaterial', 'Papierpolster, Rolle', '4000000090105', 'STK', 'STK', 1, 'VERS', 'Polstermaterial', NULL, 'STK', 1, NULL, NULL, NULL, 'E', 0, NULL);
-- two colours sold under one collective EAN
INSERT INTO artikel VALUES ('8001', '01', 'Kabelbinder 200 mm', 'schwarz, 100 Stueck', '4011111000014', 'STK', 'STK', 1, 'BEF', 'Befestigung', 'KB-200-S', 'STK', 1, 'HPA', 0.8, 500, 'E', 0, NULL);
INSERT INTO artikel VALUES ('8002', '01', 'Kabelbinder 200 mm', 'weiss, 100 Stueck', '4011111000014', 'STK', 'STK', 1, 'BEF', 'Befestigung', 'KB-200-W', 'STK', 1, 'HPA', 0.8, 500, 'E', 0, NULL);
INSERT INTO artikel VALUES ('7001', '02', 'Gartenschlauch 25 m', '1/2 Zoll', '4055555000017', 'STK', 'STK', 1, 'GAR', 'Garten', 'GS-25', 'STK', 1, 'EUR', 1.0, 60, 'E', 0, NULL);
-- shipping articles of client 02
INSERT INTO artikel VALUES ('9101', '02', 'Paketdienst', 'bis 31,5 kg', NULL, 'STK', 'STK', 1, 'VERS', 'Paket', NULL, 'STK', 1, NULL, NULL, NULL, 'E', 0, NULL);
INSERT INTO artikel VALUES ('9102', '02', 'Spedition', 'Palette & Stueckgut', NULL, 'STK', 'STK', 1, 'VERS', 'Spedition', NULL, 'STK', 1, NULL, NULL, NULL, 'E', 0, NULL);

CREATE TABLE mindestbestand (
  lmb_idnr        INTEGER PRIMARY KEY,
  lmb_artnr       TEXT NOT NULL REFERENCES artikel(art_nr),
  lmb_lo_idnr     INTEGER NOT NULL REFERENCES lagerort(lo_idnr),
  lmb_menge       REAL,
  lmb_menge_max   REAL,
  lmb_stueckelung REAL
);
INSERT INTO mindestbestand VALUES (1, '4711', 2, 500, 2000, 100);
INSERT INTO mindestbestand VALUES (2, '4712', 2, 400, 2000, 200);
INSERT INTO mindestbestand VALUES (3, '5001', 2, 24, 120, 12);
INSERT INTO mindestbestand VALUES (4, '4711', 1, 1000, 6000, 100);
INSERT INTO mindestbestand VALUES (5, '7001', 7, 10, 50, 1);

-- ---------------------------------------------------------------- stock
-- A storage receipt (Lagerzugang) carries article, batch, best-before date and serial
-- number; lzr_id is the reference printed on its label, lew_idnr the receipt record. The
-- stock rows (Lagerbestand) say how much of a receipt lies on which place and of which kind:
-- lbs_art 1 freely usable, 2 in quality control, 3 blocked. menge_res and menge_bes are the
-- planned outgoing and incoming quantities, menge_kom the quantity picked from the row.
--
-- What the stock screens find here: 4711 in both locations with places; receipts 5001, 5002
-- and 5004 on two places each, the others on one; 5001 (oil) in three batches with
-- best-before dates, 01-01-2 holding all three; a row only in quality control (5004 on
-- K-A-03), a returned cordless screwdriver with its serial number in quality control (5012)
-- and a blocked row (5010, expired flour); no stock for the shipping articles; 02-01-2 and
-- K-A-04 empty.

CREATE TABLE lagerzugang (
  lzr_id     INTEGER PRIMARY KEY,
  lew_idnr   INTEGER NOT NULL UNIQUE,
  lew_artnr  TEXT NOT NULL REFERENCES artikel(art_nr),
  lew_charge TEXT,
  lew_datum  TEXT,
  lew_snr    TEXT,
  BelegNr    TEXT
);
INSERT INTO lagerzugang VALUES (5001, 80101, '4711', NULL, NULL, NULL, 'BS240311');
INSERT INTO lagerzugang VALUES (5002, 80102, '4712', NULL, NULL, NULL, 'BS240311');
INSERT INTO lagerzugang VALUES (5003, 80201, '5001', 'CH-2405-A', '2025-05-31', NULL, 'BS240402');
INSERT INTO lagerzugang VALUES (5004, 80202, '5001', 'CH-2406-B', '2025-06-30', NULL, 'BS240415');
INSERT INTO lagerzugang VALUES (5005, 80203, '5002', 'M-0424', '2024-12-31', NULL, 'BS240402');
INSERT INTO lagerzugang VALUES (5006, 80301, '6001', NULL, NULL, NULL, 'BS240415');
INSERT INTO lagerzugang VALUES (5007, 80401, '7001', NULL, NULL, NULL, 'BS240301');
INSERT INTO lagerzugang VALUES (5008, 80501, '4712', NULL, NULL, NULL, 'BS240415');
INSERT INTO lagerzugang VALUES (5009, 80502, '5001', 'CH-2404-C', '2025-04-30', NULL, 'BS240318');
INSERT INTO lagerzugang VALUES (5010, 80503, '5002', 'M-0324', '2024-09-30', NULL, 'BS240318');
INSERT INTO lagerzugang VALUES (5011, 80504, '5002', 'M-0524', '2025-04-30', NULL, 'BS240510');
INSERT INTO lagerzugang VALUES (5012, 80505, '6001', NULL, NULL, 'AS18-0042719', 'RE240506');
-- a receipt picked empty: no stock row left
INSERT INTO lagerzugang VALUES (5013, 80506, '4712', NULL, NULL, NULL, 'BS240301');

CREATE TABLE lagerbestand (
  lbs_id       INTEGER PRIMARY KEY,
  lbs_lzr_idnr INTEGER NOT NULL REFERENCES lagerzugang(lzr_id),
  lbs_lp_idnr  INTEGER NOT NULL REFERENCES lagerplatz(lp_idnr),
  lbs_art      INTEGER NOT NULL DEFAULT 1,
  lbs_menge    REAL NOT NULL,
  menge_res    REAL NOT NULL DEFAULT 0,
  menge_bes    REAL NOT NULL DEFAULT 0,
  menge_kom    REAL NOT NULL DEFAULT 0
);
INSERT INTO lagerbestand VALUES (1, 5001, 101, 1, 4800, 0, 0, 200);
INSERT INTO lagerbestand VALUES (2, 5001, 201, 1, 650, 120, 0, 100);
INSERT INTO lagerbestand VALUES (3, 5002, 202, 1, 380, 0, 400, 0);
INSERT INTO lagerbestand VALUES (4, 5003, 102, 1, 240, 24, 0, 12);
INSERT INTO lagerbestand VALUES (5, 5004, 102, 1, 72, 0, 0, 0);
INSERT INTO lagerbestand VALUES (6, 5004, 203, 2, 12, 0, 0, 5);
INSERT INTO lagerbestand VALUES (7, 5005, 103, 1, 500, 50, 0, 0);
INSERT INTO lagerbestand VALUES (8, 5006, 104, 1, 8, 2, 0, 1);
INSERT INTO lagerbestand VALUES (9, 5007, 701, 1, 35, 0, 0, 0);
INSERT INTO lagerbestand VALUES (10, 5002, 104, 1, 1000, 0, 0, 140);
INSERT INTO lagerbestand VALUES (11, 5008, 101, 1, 1200, 0, 0, 0);
INSERT INTO lagerbestand VALUES (12, 5009, 102, 1, 48, 0, 0, 0);
INSERT INTO lagerbestand VALUES (13, 5010, 103, 3, 40, 0, 0, 0);
INSERT INTO lagerbestand VALUES (14, 5011, 203, 1, 150, 0, 0, 0);
INSERT INTO lagerbestand VALUES (15, 5012, 104, 2, 1, 0, 0, 0);

-- Bookings of document positions, by the position's GUID (dap_faguid or das_fsguid). A
-- picking position reserves quantities on stock rows (lagerreservierung); menge_kom of a row
-- is the total reserved on it, older picks recorded nowhere else included. Each booking of a
-- goods-receipt position (lagerbuchung) made a receipt and the stock row it names.
-- For booking out: picking position 10022 (5001) finds receipt 5003 on one place and 5004 on
-- two, 10012 (4712) the receipts 5002 on two places, 5008 on one and 5013 on none. For
-- booking in: goods-receipt positions 20011 and 20012 (4711 and 4712, without batch, with a
-- fixed place each) and 20013 (5001, with batch and best-before date, no fixed place).
CREATE TABLE lagerreservierung (
  lrv_pos_guid TEXT NOT NULL,
  lrv_lbs_id   INTEGER NOT NULL REFERENCES lagerbestand(lbs_id),
  lrv_menge    REAL NOT NULL,
  PRIMARY KEY (lrv_pos_guid, lrv_lbs_id)
);

CREATE TABLE lagerbuchung (
  lbm_guid     TEXT PRIMARY KEY,
  lbm_pos_guid TEXT NOT NULL,
  lbm_lbs_id   INTEGER NOT NULL REFERENCES lagerbestand(lbs_id),
  lbm_menge    REAL NOT NULL
);
-- What the picked positions and sub-positions of the sample reserved: their picked quantity,
-- so that stock and documents agree (the rest of menge_kom on stock row 2 is older picks).
INSERT INTO lagerreservierung VALUES ('{A0000000-0000-4000-8000-000000010021}', 1, 200);
INSERT INTO lagerreservierung VALUES ('{A0000000-0000-4000-8000-000000010041}', 10, 100);
INSERT INTO lagerreservierung VALUES ('{A0000000-0000-4000-8000-000000010051}', 2, 50);
INSERT INTO lagerreservierung VALUES ('{A0000000-0000-4000-8000-000000010052}', 10, 40);
INSERT INTO lagerreservierung VALUES ('{A0000000-0000-4000-8000-000000010054}', 8, 1);
INSERT INTO lagerreservierung VALUES ('{B0000000-0000-4000-8000-000000100531}', 4, 12);
INSERT INTO lagerreservierung VALUES ('{B0000000-0000-4000-8000-000000100533}', 6, 5);

-- What a booking in of the article asks for: booked into stock at all, batch, best-before
-- date, serial number, size, colour (1 yes). An article without a row asks for nothing. Its
-- fixed place is the place whose lp_fix_artnr names it.
CREATE TABLE artikel_lager (
  alg_artnr       TEXT PRIMARY KEY REFERENCES artikel(art_nr),
  alg_lagerbuchen INTEGER NOT NULL DEFAULT 1,
  alg_charge      INTEGER NOT NULL DEFAULT 0,
  alg_datum       INTEGER NOT NULL DEFAULT 0,
  alg_seriennr    INTEGER NOT NULL DEFAULT 0,
  alg_groesse     INTEGER NOT NULL DEFAULT 0,
  alg_farbe       INTEGER NOT NULL DEFAULT 0
);
INSERT INTO artikel_lager VALUES ('4711', 1, 0, 0, 0, 0, 0);
INSERT INTO artikel_lager VALUES ('4712', 1, 0, 0, 0, 0, 0);
INSERT INTO artikel_lager VALUES ('5001', 1, 1, 1, 0, 0, 0);
INSERT INTO artikel_lager VALUES ('5002', 1, 1, 1, 0, 0, 0);
INSERT INTO artikel_lager VALUES ('6001', 1, 0, 0, 1, 0, 0);
INSERT INTO artikel_lager VALUES ('8001', 1, 0, 0, 0, 0, 1);
INSERT INTO artikel_lager VALUES ('8002', 1, 0, 0, 0, 0, 1);
INSERT INTO artikel_lager VALUES ('7001', 1, 0, 0, 0, 0, 0);

-- More minimum stock per location (table above). With the freely usable stock this gives
-- restocking proposals for 4712 and 5001 into KL and for 5002 into HL; 4712 has a minimum
-- in all three locations of client 01 (QS keeps at most 500 and needs none).
INSERT INTO mindestbestand VALUES (11, '4712', 1, 800, 3000, 200);
INSERT INTO mindestbestand VALUES (12, '4712', 3, 0, 500, 100);
INSERT INTO mindestbestand VALUES (13, '5002', 1, 600, 1500, 50);

-- ---------------------------------------------------------------- documents
-- dab_typ: 1 picking (Kommissionieren), 2 goods receipt (Wareneingang), 3 web app.

CREATE TABLE dabereich (
  dab_id      INTEGER PRIMARY KEY,
  dab_mandant TEXT NOT NULL,
  dab_typ     INTEGER NOT NULL,
  dab_bez     TEXT NOT NULL
);
INSERT INTO dabereich VALUES (1, '01', 1, 'Kommissionierung Versand');
INSERT INTO dabereich VALUES (2, '01', 1, 'Kommissionierung Abholung');
INSERT INTO dabereich VALUES (3, '01', 2, 'Wareneingang Rampe 1');
INSERT INTO dabereich VALUES (4, '02', 1, 'Kommissionierung Aussenlager');

-- dak_fertig: '' open, 'T' partly done, 'J' done. dak_import 'J': closed and handed to the
-- ERP for import ("DaKopfUpdate" close form, which also stores dak_belegart: 1 with document
-- creation, 2 without); closed heads are no longer listed. The sample heads lie around
-- 3 May 2024; 1005 (the day after tomorrow of that day) serves the position filter.
CREATE TABLE dakopf (
  dak_id           INTEGER PRIMARY KEY,
  dak_dabid        INTEGER NOT NULL REFERENCES dabereich(dab_id),
  dak_gfkreis      TEXT NOT NULL,
  dak_gfnr         TEXT NOT NULL,
  dak_extgfnr      TEXT,
  dak_gfguid       TEXT NOT NULL,
  dak_datum        TEXT NOT NULL,
  dak_nakurz       TEXT,
  dak_bez1         TEXT,
  dak_bez2         TEXT,
  dak_ladress      TEXT,
  dak_rechan       TEXT,
  dak_vertreter    TEXT,
  dak_gruppe       TEXT,
  dak_info         TEXT,
  dak_info2        TEXT,
  dak_info3        TEXT,
  dak_fertig       TEXT NOT NULL DEFAULT '',
  dak_import       TEXT NOT NULL DEFAULT 'N',
  dak_nacharbeit   TEXT NOT NULL DEFAULT 'N',
  dak_timestamp    TEXT,
  dak_ppsagfstatus INTEGER NOT NULL DEFAULT 0,
  dak_belegart     INTEGER
);
INSERT INTO dakopf VALUES (1001, 1, 'AB', 'AB240501', 'K-88123', '{6F1C2A10-5B7E-4C1D-9A01-000000001001}', '2024-05-02', 'MUELLER', 'Mueller Haustechnik GmbH', 'Lieferung Baustelle', 'MUE-L01', 'MUELLER', 'VT03', 'A', 'Rampe 2', NULL, '', '', 'N', 'N', '2024-05-02T08:15:00', 0, NULL);
INSERT INTO dakopf VALUES (1002, 1, 'AB', 'AB240502', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000001002}', '2024-05-03', 'SCHMIDT', 'Schmidt Baumarkt', NULL, 'SCH-L01', 'SCHMIDT', 'VT01', 'B', NULL, NULL, NULL, 'T', 'N', 'N', '2024-05-03T10:02:00', 0, NULL);
INSERT INTO dakopf VALUES (1003, 2, 'AB', 'AB240503', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000001003}', '2024-05-06', 'KLEIN', 'Backstube Klein', 'Selbstabholer', 'KLE-L01', 'KLEIN', 'VT02', 'A', 'Abholung 14 Uhr', 'Kuehlware', NULL, '', 'N', 'N', '2024-05-06T07:40:00', 0, NULL);
INSERT INTO dakopf VALUES (1004, 1, 'AB', 'AB240504', 'K-88190', '{6F1C2A10-5B7E-4C1D-9A01-000000001004}', '2024-05-04', 'ONEILL', 'O''Neill Elektro', 'Lieferung Lager', 'ONE-L01', 'ONEILL', 'VT03', 'A', NULL, NULL, 'Tor 3', 'J', 'N', 'N', '2024-05-04T11:30:00', 0, NULL);
INSERT INTO dakopf VALUES (1005, 1, 'AB', 'AB240505', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000001005}', '2024-05-05', 'FISCHER', 'Fischer Gastro', NULL, 'FIS-L01', 'FISCHER', 'VT01', 'B', 'Teilweise kommissioniert', NULL, NULL, 'T', 'N', 'J', '2024-05-05T09:10:00', 1, NULL);
INSERT INTO dakopf VALUES (2001, 3, 'BS', 'BS240510', 'LF-5521', '{6F1C2A10-5B7E-4C1D-9A01-000000002001}', '2024-05-08', 'WUERTH', 'Schraubenwerk Nord', NULL, NULL, NULL, NULL, NULL, 'Teillieferung', NULL, NULL, '', 'N', 'N', '2024-05-08T06:55:00', 0, NULL);
-- Area 2 also holds the head of a scan walk: every position is picked by scanning alone (a
-- shipping carton in STK and flour in KG without stock booking, nuts booked at once from
-- receipt 5008, whose one stock row takes the scanned quantity).
INSERT INTO dakopf VALUES (1009, 2, 'AB', 'AB240509', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000001009}', '2024-05-09', 'WAGNER', 'Baeckerei Wagner', 'Abholung Tor 1', 'WAG-L01', 'WAGNER', 'VT02', 'A', 'Abholung 10 Uhr', NULL, NULL, '', 'N', 'N', '2024-05-09T06:30:00', 0, NULL);
-- Area 2 also holds a head dated far ahead (hidden by the date filter of tomorrow), one with
-- only the second info text and one whose info texts run over several lines (CR LF).
INSERT INTO dakopf VALUES (1006, 2, 'AB', 'AB240506', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000001006}', '2099-12-31', 'STADTW', 'Stadtwerke Ost', 'Abruf Rahmenvertrag', NULL, NULL, 'VT02', 'A', 'Erst auf Abruf kommissionieren', NULL, NULL, '', 'N', 'N', '2024-05-06T12:00:00', 0, NULL);
INSERT INTO dakopf VALUES (1007, 2, 'AB', 'AB240507', 'K-88201', '{6F1C2A10-5B7E-4C1D-9A01-000000001007}', '2024-05-06', 'BECKER', 'Becker Metallbau', NULL, NULL, NULL, 'VT02', 'A', NULL, 'Abholer kommt mit Anhaenger', NULL, 'N', 'N', 'N', '2024-05-06T08:20:00', -1, NULL);
INSERT INTO dakopf VALUES (1008, 2, 'AB', 'AB240508', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000001008}', '2024-05-07', 'HOFMANN', 'Hofmann Kuechen', 'Selbstabholer', NULL, NULL, 'VT02', 'B', 'Anlieferung hinten' || char(13, 10) || 'Klingel defekt', 'Ware vorsortiert' || char(13, 10) || 'Regal 4', 'Lieferschein beilegen' || char(13, 10) || 'Kopie an Buero', 'T', 'N', 'N', '2024-05-07T07:15:00', 0, NULL);
INSERT INTO dakopf VALUES (4001, 4, 'AB', 'AB240590', NULL, '{6F1C2A10-5B7E-4C1D-9A01-000000004001}', '2024-05-07', 'GARTEN', 'Gartencenter Sued', NULL, NULL, NULL, 'VT09', 'A', NULL, NULL, NULL, '', 'N', 'N', '2024-05-07T09:00:00', 0, NULL);

-- dap_fertig: 'N' new, 'J' done, 'T' partly, 'C' split; dap_ktyp: 1 weight and best-before date
-- per scan, 2 one scan books the ordered quantity, 0 manual entry. The default storage place
-- and location name lp_kz and lo_kz of the answer.
CREATE TABLE dapos (
  dap_id         INTEGER PRIMARY KEY,
  dap_dakid      INTEGER NOT NULL REFERENCES dakopf(dak_id),
  dap_sort       INTEGER NOT NULL,
  dap_faguid     TEXT NOT NULL,
  dap_artnr      TEXT,
  dap_ean        TEXT,
  dap_bez1       TEXT,
  dap_bez2       TEXT,
  dap_einh       TEXT,
  dap_menge      REAL NOT NULL DEFAULT 0,
  dap_mengeks    REAL NOT NULL DEFAULT 0,
  dap_gewicht    REAL,
  dap_gewichtks  REAL,
  dap_fertig     TEXT NOT NULL DEFAULT '',
  dap_ktyp       INTEGER NOT NULL DEFAULT 0,
  dap_info       TEXT,
  dap_lb_inaktiv INTEGER NOT NULL DEFAULT 0,
  dap_spid       INTEGER NOT NULL DEFAULT 0,
  dap_anzscann   INTEGER NOT NULL DEFAULT 0,
  dap_mhd        TEXT,
  dap_mhdks      TEXT,
  dap_rabatt1    REAL,
  dap_netto      REAL,
  dap_pnetto     REAL,
  dap_ldatum     TEXT,
  dap_lpidnr_std INTEGER REFERENCES lagerplatz(lp_idnr),
  dap_loidnr_std INTEGER REFERENCES lagerort(lo_idnr),
  dap_timestamp  TEXT
);
INSERT INTO dapos VALUES (10011, 1001, 1, '{A0000000-0000-4000-8000-000000010011}', '4711', '4006381333931', 'Schrauben M6x40', 'verzinkt, DIN 933', 'STK', 500, 0, 2.5, 0, '', 2, NULL, 0, 0, 0, NULL, NULL, 0, 0.08, 40, '2024-05-06', 201, 2, '2024-05-02T08:15:00');
INSERT INTO dapos VALUES (10012, 1001, 2, '{A0000000-0000-4000-8000-000000010012}', '4712', '4006381333948', 'Muttern M6', 'verzinkt, DIN 934', 'STK', 500, 0, 1.0, 0, '', 2, 'Im Karton zu 200', 0, 0, 0, NULL, NULL, 0, 0.03, 15, '2024-05-06', 202, 2, '2024-05-02T08:15:00');
INSERT INTO dapos VALUES (10013, 1001, 3, '{A0000000-0000-4000-8000-000000010013}', '6001', '4098765432109', 'Akkuschrauber 18V', 'mit 2 Akkus im Koffer', 'STK', 2, 0, 4.2, 0, '', 0, NULL, 0, 0, 0, NULL, NULL, 5, 129.0, 245.1, '2024-05-06', 104, 1, '2024-05-02T08:15:00');
-- Head 1001 also holds a position without EAN, one of kind 1 (weight and best-before date)
-- whose EAN a GS1 scan "01" + "04012345678918" yields, and a shipping article without stock
-- booking (dap_lb_inaktiv).
INSERT INTO dapos VALUES (10014, 1001, 4, '{A0000000-0000-4000-8000-000000010014}', '9002', '', 'Versandkarton klein', '300x200x200 mm', 'STK', 10, 0, NULL, NULL, '', 2, NULL, 0, 0, 0, NULL, NULL, 0, 0.9, 9, '2024-05-06', NULL, NULL, '2024-05-02T08:15:00');
INSERT INTO dapos VALUES (10015, 1001, 5, '{A0000000-0000-4000-8000-000000010015}', '5002', '4012345678918', 'Weizenmehl Type 405', '1 kg Beutel', 'KG', 25, 0, 25.0, 0, '', 1, NULL, 0, 0, 0, '2024-12-31', NULL, 0, 0.89, 22.25, '2024-05-06', 103, 1, '2024-05-02T08:15:00');
INSERT INTO dapos VALUES (10016, 1001, 6, '{A0000000-0000-4000-8000-000000010016}', '9010', '4000000090105', 'Fuellmaterial', 'Papierpolster, Rolle', 'STK', 2, 0, NULL, NULL, '', 0, NULL, 1, 0, 0, NULL, NULL, 0, 3.5, 7, '2024-05-06', NULL, NULL, '2024-05-02T08:15:00');
INSERT INTO dapos VALUES (10021, 1002, 1, '{A0000000-0000-4000-8000-000000010021}', '4711', '4006381333931', 'Schrauben M6x40', 'verzinkt, DIN 933', 'STK', 200, 200, 1.0, 1.0, 'J', 2, NULL, 0, 0, 1, NULL, NULL, 0, 0.08, 16, '2024-05-07', 201, 2, '2024-05-03T10:40:00');
INSERT INTO dapos VALUES (10022, 1002, 2, '{A0000000-0000-4000-8000-000000010022}', '5001', '4012345678901', 'Speiseoel raffiniert', '1 l Flasche', 'STK', 24, 0, 22.0, 0, '', 1, NULL, 0, 0, 0, '2025-05-31', NULL, 0, 2.19, 52.56, '2024-05-07', 102, 1, '2024-05-03T10:02:00');
INSERT INTO dapos VALUES (10031, 1003, 1, '{A0000000-0000-4000-8000-000000010031}', '5002', '4012345678918', 'Weizenmehl Type 405', '1 kg Beutel', 'KG', 50, 0, 50.0, 0, '', 1, NULL, 0, 0, 0, '2024-12-31', NULL, 0, 0.89, 44.5, '2024-05-06', 103, 1, '2024-05-06T07:40:00');
INSERT INTO dapos VALUES (10041, 1004, 1, '{A0000000-0000-4000-8000-000000010041}', '4712', '4006381333948', 'Muttern M6', 'verzinkt, DIN 934', 'STK', 100, 100, 0.2, 0.2, 'J', 2, NULL, 0, 0, 1, NULL, NULL, 0, 0.03, 3, '2024-05-08', 202, 2, '2024-05-04T11:30:00');
INSERT INTO dapos VALUES (10042, 1004, 2, '{A0000000-0000-4000-8000-000000010042}', '9001', '4000000090013', 'Versandkarton gross', '600x400x400 mm', 'STK', 2, 2, NULL, NULL, 'J', 0, NULL, 1, 0, 2, NULL, NULL, 0, 1.2, 2.4, '2024-05-08', NULL, NULL, '2024-05-04T11:30:00');
INSERT INTO dapos VALUES (10051, 1005, 1, '{A0000000-0000-4000-8000-000000010051}', '4711', '4006381333931', 'Schrauben M6x40', 'verzinkt, DIN 933', 'STK', 50, 50, 0.3, 0.3, 'J', 2, NULL, 0, 0, 1, NULL, NULL, 0, 0.08, 4, '2024-05-09', 201, 2, '2024-05-05T09:10:00');
INSERT INTO dapos VALUES (10052, 1005, 2, '{A0000000-0000-4000-8000-000000010052}', '4712', '4006381333948', 'Muttern M6', 'verzinkt, DIN 934', 'STK', 100, 40, 0.2, 0.1, 'T', 0, NULL, 0, 0, 1, NULL, NULL, 0, 0.03, 3, '2024-05-09', 202, 2, '2024-05-05T09:10:00');
INSERT INTO dapos VALUES (10053, 1005, 3, '{A0000000-0000-4000-8000-000000010053}', '5001', '4012345678901', 'Speiseoel raffiniert', '1 l Flasche', 'STK', 36, 0, 33.0, 0, '', 1, 'Kuehl lagern', 0, 0, 0, '2025-05-31', NULL, 0, 2.19, 78.84, '2024-05-09', 102, 1, '2024-05-05T09:10:00');
INSERT INTO dapos VALUES (10054, 1005, 4, '{A0000000-0000-4000-8000-000000010054}', '6001', '4098765432109', 'Akkuschrauber 18V', 'mit 2 Akkus im Koffer', 'STK', 1, 1, 2.1, 2.1, 'J', 0, NULL, 0, 0, 1, NULL, NULL, 5, 129.0, 122.55, '2024-05-09', 104, 1, '2024-05-05T09:10:00');
INSERT INTO dapos VALUES (20011, 2001, 1, '{A0000000-0000-4000-8000-000000020011}', '4711', '4006381333931', 'Schrauben M6x40', 'verzinkt, DIN 933', 'STK', 2400, 0, 12.0, 0, '', 2, NULL, 0, 0, 0, NULL, NULL, 0, 0.05, 120, '2024-05-08', 101, 1, '2024-05-08T06:55:00');
INSERT INTO dapos VALUES (20012, 2001, 2, '{A0000000-0000-4000-8000-000000020012}', '4712', '4006381333948', 'Muttern M6', 'verzinkt, DIN 934', 'STK', 2000, 0, 4.0, 0, '', 2, NULL, 0, 0, 0, NULL, NULL, 0, 0.02, 40, '2024-05-08', 101, 1, '2024-05-08T06:55:00');
INSERT INTO dapos VALUES (20013, 2001, 3, '{A0000000-0000-4000-8000-000000020013}', '5001', '4012345678901', 'Speiseoel raffiniert', '1 l Flasche', 'STK', 120, 0, 110.0, 0, '', 1, NULL, 0, 0, 0, '2025-08-31', NULL, 0, 1.45, 174, '2024-05-08', NULL, NULL, '2024-05-08T06:55:00');
INSERT INTO dapos VALUES (10091, 1009, 1, '{A0000000-0000-4000-8000-000000010091}', '9002', '4000000090020', 'Versandkarton klein', '300x200x200 mm', 'STK', 3, 0, NULL, NULL, '', 0, NULL, 1, 0, 0, NULL, NULL, 0, 0.9, 2.7, '2024-05-10', NULL, NULL, '2024-05-09T06:30:00');
INSERT INTO dapos VALUES (10092, 1009, 2, '{A0000000-0000-4000-8000-000000010092}', '5002', '4012345678918', 'Weizenmehl Type 405', 'lose', 'KG', 1.25, 0, 1.25, 0, '', 0, NULL, 1, 0, 0, NULL, NULL, 0, 0.89, 1.11, '2024-05-10', NULL, NULL, '2024-05-09T06:30:00');
INSERT INTO dapos VALUES (10093, 1009, 3, '{A0000000-0000-4000-8000-000000010093}', '4712', '4006381333948', 'Muttern M6', 'verzinkt, DIN 934', 'STK', 5, 0, 0.01, 0, '', 2, NULL, 0, 0, 0, NULL, NULL, 0, 0.03, 0.15, '2024-05-10', 101, 1, '2024-05-09T06:30:00');
INSERT INTO dapos VALUES (40011, 4001, 1, '{A0000000-0000-4000-8000-000000040011}', '7001', '4055555000017', 'Gartenschlauch 25 m', '1/2 Zoll', 'STK', 10, 0, 25.0, 0, '', 0, NULL, 0, 0, 0, NULL, NULL, 0, 14.9, 149, '2024-05-10', 701, 7, '2024-05-07T09:00:00');

-- Sub-positions: the split of a position over batches or places; das_ktyp is a one-letter text
-- ("1" or "2" as for positions).
CREATE TABLE dapossub (
  das_id         INTEGER PRIMARY KEY,
  das_dapid      INTEGER NOT NULL REFERENCES dapos(dap_id),
  das_fsguid     TEXT NOT NULL,
  das_artnr      TEXT,
  das_bez1       TEXT,
  das_bez2       TEXT,
  das_einh       TEXT,
  das_menge      REAL NOT NULL DEFAULT 0,
  das_mengeks    REAL NOT NULL DEFAULT 0,
  das_gewicht    REAL,
  das_gewichtks  REAL,
  das_fertig     TEXT NOT NULL DEFAULT '',
  das_info       TEXT,
  das_lort       TEXT,
  das_lb_inaktiv INTEGER NOT NULL DEFAULT 0,
  das_ktyp       TEXT NOT NULL DEFAULT '0',
  das_ean        TEXT,
  das_sort       INTEGER NOT NULL DEFAULT 0,
  das_spid       INTEGER NOT NULL DEFAULT 0,
  das_anzscann   INTEGER NOT NULL DEFAULT 0,
  das_mhd        TEXT,
  das_mhdks      TEXT,
  das_rabatt1    REAL,
  das_lpidnr     INTEGER REFERENCES lagerplatz(lp_idnr),
  das_timestamp  TEXT
);
-- Positions look up their sub-positions by position (has-sub-positions flag, deletes).
CREATE INDEX dapossub_dapid ON dapossub(das_dapid);
INSERT INTO dapossub VALUES (100221, 10022, '{B0000000-0000-4000-8000-000000100221}', '5001', 'Speiseoel raffiniert', 'Charge CH-2405-A', 'STK', 12, 0, 11.0, 0, '', 'MHD 31.05.2025', 'HL 01-01-2', 0, '1', '4012345678901', 1, 0, 0, '2025-05-31', NULL, 0, 102, '2024-05-03T10:02:00');
INSERT INTO dapossub VALUES (100222, 10022, '{B0000000-0000-4000-8000-000000100222}', '5001', 'Speiseoel raffiniert', 'Charge CH-2406-B', 'STK', 12, 0, 11.0, 0, '', 'MHD 30.06.2025', 'HL 01-01-2', 0, '1', '4012345678901', 2, 0, 0, '2025-06-30', NULL, 0, 102, '2024-05-03T10:02:00');
INSERT INTO dapossub VALUES (100223, 10022, '{B0000000-0000-4000-8000-000000100223}', '5001', 'Speiseoel raffiniert', 'Charge CH-2407-C', 'STK', 6, 0, 5.5, 0, '', NULL, 'HL 01-01-2', 0, '2', '4012345678901', 3, 0, 0, NULL, NULL, 0, 102, '2024-05-03T10:02:00');
INSERT INTO dapossub VALUES (100311, 10031, '{B0000000-0000-4000-8000-000000100311}', '5002', 'Weizenmehl Type 405', 'Charge M-0424', 'KG', 50, 0, 50.0, 0, '', NULL, 'HL 01-02-1', 0, '1', '4012345678918', 1, 0, 0, '2024-12-31', NULL, 0, 103, '2024-05-06T07:40:00');
INSERT INTO dapossub VALUES (100531, 10053, '{B0000000-0000-4000-8000-000000100531}', '5001', 'Speiseoel raffiniert', 'Charge CH-2405-A', 'STK', 12, 12, 11.0, 11.0, 'J', NULL, 'HL 01-01-2', 0, '1', '4012345678901', 1, 0, 1, '2025-05-31', '2025-05-31', 0, 102, '2024-05-05T09:10:00');
INSERT INTO dapossub VALUES (100532, 10053, '{B0000000-0000-4000-8000-000000100532}', '5001', 'Speiseoel raffiniert', 'Charge CH-2406-B', 'STK', 12, 0, 11.0, 0, '', NULL, 'HL 01-01-2', 0, '1', '4012345678901', 2, 0, 0, '2025-06-30', NULL, 0, 102, '2024-05-05T09:10:00');
INSERT INTO dapossub VALUES (100533, 10053, '{B0000000-0000-4000-8000-000000100533}', '5001', 'Speiseoel raffiniert', 'Charge CH-2406-B', 'STK', 12, 5, 11.0, 4.6, 'T', 'Rest fehlt', 'KL K-A-03', 0, '1', '4012345678901', 3, 0, 1, '2025-06-30', '2025-06-30', 0, 203, '2024-05-05T09:10:00');
-- goods-receipt position 20013 arrives in two batches
INSERT INTO dapossub VALUES (200131, 20013, '{B0000000-0000-4000-8000-000000200131}', '5001', 'Speiseoel raffiniert', 'Charge CH-2408-A', 'STK', 60, 0, 55.0, 0, '', NULL, NULL, 0, '1', '4012345678901', 1, 0, 0, '2025-08-31', NULL, 0, NULL, '2024-05-08T06:55:00');
INSERT INTO dapossub VALUES (200132, 20013, '{B0000000-0000-4000-8000-000000200132}', '5001', 'Speiseoel raffiniert', 'Charge CH-2409-B', 'STK', 60, 0, 55.0, 0, '', NULL, NULL, 0, '1', '4012345678901', 2, 0, 0, '2025-09-30', NULL, 0, NULL, '2024-05-08T06:55:00');

-- ---------------------------------------------------------------- document files
-- dv_file names the download below /files/; the server fills dv_blob at start with a small
-- real file of the name's type (pdf or jpg). dv_kz: GLI picking, GWE goods receipt, GF a
-- business case without function code, ART article. dv_funktionkz: the code sent with an
-- upload. The links of AB240502 are those a client must not follow out of its folder: a
-- Windows share, one climbing out with "/" and "..", and ".." alone; AB240502 and AB240503
-- each hold a "Foto.jpg" of their own. AB240504 lists a shell script, a type the client does
-- not hand to the desktop; AB240505 has no files.

CREATE TABLE dokument (
  dv_id        INTEGER PRIMARY KEY,
  vaqGuid      TEXT NOT NULL UNIQUE,
  dv_kz        TEXT NOT NULL,
  dv_key       TEXT NOT NULL,
  dv_gfnr      TEXT,
  dv_artnr     TEXT,
  dv_bez       TEXT NOT NULL,
  dv_file      TEXT NOT NULL UNIQUE,
  dv_link      TEXT NOT NULL,
  neu_datetime TEXT NOT NULL,
  FileTimeStamp TEXT NOT NULL,
  dv_blob      BLOB,
  dv_funktionkz TEXT NOT NULL DEFAULT ''
);
INSERT INTO dokument VALUES (1, '{C0000000-0000-4000-8000-000000000001}', 'GLI', 'AB', 'AB240501', NULL, 'Lieferschein AB240501', 'Lieferschein-AB240501.pdf', '{APPSERVERBASEURL}/files/Lieferschein-AB240501.pdf', '2024-05-02T08:20:00', '2024-05-02T08:20:00', NULL, 'GLI');
INSERT INTO dokument VALUES (2, '{C0000000-0000-4000-8000-000000000002}', 'GLI', 'AB', 'AB240501', NULL, 'Foto Palette', 'Foto-AB240501.jpg', '{APPSERVERBASEURL}/files/Foto-AB240501.jpg', '2024-05-02T09:05:00', '2024-05-02T09:05:00', NULL, 'GLI');
INSERT INTO dokument VALUES (3, '{C0000000-0000-4000-8000-000000000003}', 'GWE', 'BS', 'BS240510', NULL, 'Lieferschein Lieferant', 'Lieferschein-BS240510.pdf', '{APPSERVERBASEURL}/files/Lieferschein-BS240510.pdf', '2024-05-08T07:10:00', '2024-05-08T07:10:00', NULL, 'GWE');
INSERT INTO dokument VALUES (4, '{C0000000-0000-4000-8000-000000000004}', 'ART', '', NULL, '6001', 'Datenblatt Akkuschrauber', 'Datenblatt-6001.pdf', '{APPSERVERBASEURL}/files/Datenblatt-6001.pdf', '2024-01-15T12:00:00', '2024-01-15T12:00:00', NULL, '');
INSERT INTO dokument VALUES (5, '{C0000000-0000-4000-8000-000000000005}', 'ART', '', NULL, '6001', 'Produktfoto', 'Produktfoto-6001.jpg', '{APPSERVERBASEURL}/files/Produktfoto-6001.jpg', '2024-01-15T12:00:00', '2024-01-15T12:00:00', NULL, '');
INSERT INTO dokument VALUES (6, '{C0000000-0000-4000-8000-000000000006}', 'GLI', 'AB', 'AB240501', NULL, 'Packliste', 'Packliste-AB240501.pdf', '{APPSERVERBASEURL}/files/Packliste-AB240501.pdf', '2024-05-02T10:30:00', '2024-05-02T10:30:00', NULL, 'GLI');
INSERT INTO dokument VALUES (7, '{C0000000-0000-4000-8000-000000000007}', 'GLI', 'AB', 'AB240502', NULL, 'Aufmass Baustelle', 'Aufmass-AB240502.pdf', '\\fileserver\dvw$\AB\AB240502\Aufmass.pdf', '2024-05-03T08:00:00', '2024-05-03T08:00:00', NULL, 'GLI');
INSERT INTO dokument VALUES (8, '{C0000000-0000-4000-8000-000000000008}', 'GLI', 'AB', 'AB240502', NULL, 'Foto Anlieferung', 'AB240502/Foto.jpg', '{APPSERVERBASEURL}/files/AB240502/Foto.jpg', '2024-05-03T08:10:00', '2024-05-03T08:10:00', NULL, 'GLI');
INSERT INTO dokument VALUES (9, '{C0000000-0000-4000-8000-000000000009}', 'GLI', 'AB', 'AB240502', NULL, 'Wartungsbericht', 'Wartung-AB240502.pdf', '{APPSERVERBASEURL}/files/../../../Ueberschrieben.pdf', '2024-05-03T08:20:00', '2024-05-03T08:20:00', NULL, 'GLI');
INSERT INTO dokument VALUES (10, '{C0000000-0000-4000-8000-000000000010}', 'GLI', 'AB', 'AB240502', NULL, 'Notiz', 'Notiz-AB240502.pdf', '..', '2024-05-03T08:30:00', '2024-05-03T08:30:00', NULL, 'GLI');
INSERT INTO dokument VALUES (11, '{C0000000-0000-4000-8000-000000000011}', 'GLI', 'AB', 'AB240503', NULL, 'Foto Anlieferung', 'AB240503/Foto.jpg', '{APPSERVERBASEURL}/files/AB240503/Foto.jpg', '2024-05-06T08:00:00', '2024-05-06T08:00:00', NULL, 'GLI');
INSERT INTO dokument VALUES (12, '{C0000000-0000-4000-8000-000000000012}', 'GLI', 'AB', 'AB240504', NULL, 'Aufbauanleitung', 'Aufbau-AB240504.sh', '{APPSERVERBASEURL}/files/Aufbau-AB240504.sh', '2024-05-04T09:00:00', '2024-05-04T09:00:00', X'23212f62696e2f73680a6563686f204175666261750a', 'GLI');

-- ---------------------------------------------------------------- printouts
-- Files made by "GefallDruck"; the download route serves them below /files/ like the
-- document files, but they are not listed among them.

CREATE TABLE druckdatei (
  dd_id   INTEGER PRIMARY KEY,
  dd_file TEXT NOT NULL UNIQUE,
  dd_blob BLOB NOT NULL
);
