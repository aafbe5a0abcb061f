-- The order database dat/kvtrd.mdb. The build tool makedb runs this file and seed.sql
-- into a new SQLite file; the program never creates or alters tables.
--
-- Declared types give each column its kind (see platform/data/sqlvalue.h):
--   text       TEXT COLLATE NOCASE NOT NULL DEFAULT ''   (compared without regard to case)
--   "是"/"否"   TEXT COLLATE NOCASE NOT NULL DEFAULT '否'
--   yes/no     BOOLEAN INTEGER NOT NULL DEFAULT 0        (0 or 1)
--   currency   CURRENCY REAL NOT NULL DEFAULT 0          (rounded to 4 decimals on write)
--   double     DOUBLE NOT NULL DEFAULT 0
--   long       INTEGER NOT NULL DEFAULT 0
--   date       DATETIME TEXT                             ("yyyy-MM-dd HH:mm:ss"; NULL = no date)
--   counter    iid INTEGER PRIMARY KEY AUTOINCREMENT     (ids are never given twice)
-- Table and column names are spelled once more in src/core/schema.h; both must agree.

-- Orders, one row per ordered item. The columns stand in the order the captures insert
-- them; the key iid, the merge number hbxh (0 = not yet numbered) and the print date ddysj
-- come last. sjcjrq, the capture day, is half of the merge key and every writer sets it;
-- dcjrq and ddysj stay NULL ("no date") until something gives them a date.
CREATE TABLE tb_ddb (
    ddh     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfxz    BOOLEAN INTEGER NOT NULL DEFAULT 0,
    qzbz    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    tbyhm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    dysj    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    kdmc    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfrdz   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfsf    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfrxm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    bz      TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    mfbz    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ys      TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cm      TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpmc    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpxhgg  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfth    BOOLEAN INTEGER NOT NULL DEFAULT 0,
    tcmc    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sjh     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    dhhm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    xsdj    CURRENCY REAL NOT NULL DEFAULT 0,
    ddzt    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    gmsl    DOUBLE NOT NULL DEFAULT 0,
    hjje    CURRENCY REAL NOT NULL DEFAULT 0,
    cjrq    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    kdps    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    kdfy    CURRENCY REAL NOT NULL DEFAULT 0,
    zzk     DOUBLE NOT NULL DEFAULT 0,
    kddh    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sjcjrq  DATETIME TEXT NOT NULL,
    sfdy    BOOLEAN INTEGER NOT NULL DEFAULT 0,
    mcdp    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sffk    TEXT COLLATE NOCASE NOT NULL DEFAULT '否',
    sffh    TEXT COLLATE NOCASE NOT NULL DEFAULT '否',
    sfthth  TEXT COLLATE NOCASE NOT NULL DEFAULT '否',
    sfhf    TEXT COLLATE NOCASE NOT NULL DEFAULT '否',
    ssfl    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfck    TEXT COLLATE NOCASE NOT NULL DEFAULT '否',
    cppy    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfsq    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfdq    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    kdcbfy  CURRENCY REAL NOT NULL DEFAULT 0,
    ywy     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    mjfkfs  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpcbj   CURRENCY REAL NOT NULL DEFAULT 0,
    yzbm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    qtsm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    dcjrq   DATETIME TEXT,
    mjxz    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    hh      TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    zrealje CURRENCY REAL NOT NULL DEFAULT 0,
    sfgb    TEXT COLLATE NOCASE NOT NULL DEFAULT '否',
    iid     INTEGER PRIMARY KEY AUTOINCREMENT,
    hbxh    INTEGER NOT NULL DEFAULT 0,
    ddysj   DATETIME TEXT
);

-- tb_ddexcelb (import staging) and tb_ddbq (the merge group under the barcode check) hold
-- whole rows of tb_ddb: the database maker creates them from tb_ddb's own definition, so
-- their columns, order, types and defaults can never drift from it.

-- Order numbers stored by the current capture run.
CREATE TABLE tb_lsddb (
    iid INTEGER PRIMARY KEY AUTOINCREMENT,
    ddh TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Capture log: orders skipped as duplicates or without an address.
CREATE TABLE tb_rzb (
    iid    INTEGER PRIMARY KEY AUTOINCREMENT,
    ddh    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpmc   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpxhgg TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cjrq   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sjcjrq DATETIME TEXT,
    bz     TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- One row: the last merge number given.
CREATE TABLE tb_qsxhb (
    qsxh INTEGER NOT NULL DEFAULT 0
);

-- Sender records, one per seller shop; mm is the stored marketplace password, sealed.
CREATE TABLE tb_fhrxxb (
    iid    INTEGER PRIMARY KEY AUTOINCREMENT,
    tbyhm  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    jjr    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    jjrdz  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    dh     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sjhm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    jbr    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    yzbm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    dwmc   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    csmc   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    strwz  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    bzsm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrsq  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    brqm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    mm     TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Product list.
CREATE TABLE tb_cpmcb (
    iid  INTEGER PRIMARY KEY AUTOINCREMENT,
    cpmc TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    xhgg TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fl   TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- One row: "1" = register the context-menu entry at the next start, "2" = done.
CREATE TABLE szb (
    mm TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- One row: the day of the last backup.
CREATE TABLE tb_rqb (
    rq DATETIME TEXT
);

-- Courier names for the pick lists, in iid order.
CREATE TABLE tb_kdmcb (
    iid  INTEGER PRIMARY KEY AUTOINCREMENT,
    kdmc TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Order status texts for the pick lists.
CREATE TABLE tb_ddztb (
    ddzt TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Shops.
CREATE TABLE tb_dpb (
    iid  INTEGER PRIMARY KEY AUTOINCREMENT,
    dpmc TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Shipping statistics, refilled by each run.
CREATE TABLE tb_fhtjb (
    cpmc   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpxhgg TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ys     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cm     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    gmsl   DOUBLE NOT NULL DEFAULT 0,
    hjje   CURRENCY REAL NOT NULL DEFAULT 0,
    zzk    DOUBLE NOT NULL DEFAULT 0,
    kdfy   CURRENCY REAL NOT NULL DEFAULT 0,
    bz     TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Scratch list of merge numbers.
CREATE TABLE tb_hb2 (
    iid  INTEGER PRIMARY KEY AUTOINCREMENT,
    hbxh INTEGER NOT NULL DEFAULT 0
);

-- Scratch of the same-buyer-other-address repair. The insert leaves bz out and the repair
-- counts the rows still at "N" (not yet resolved; "Y" = resolved).
CREATE TABLE tb_hbxz2 (
    iid   INTEGER PRIMARY KEY AUTOINCREMENT,
    hbxh  INTEGER NOT NULL DEFAULT 0,
    sfrdz TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    tbyhm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfsf  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfsq  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfdq  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    bz    TEXT COLLATE NOCASE NOT NULL DEFAULT 'N'
);

-- Waybill staging, one row per merge group of the current waybill job. kdfy holds the
-- fee as the text the job writes.
CREATE TABLE tb_fhzb (
    iid     INTEGER PRIMARY KEY AUTOINCREMENT,
    tbyhm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sjcjrq  DATETIME TEXT,
    kddh    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    kdmc    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfrdz   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfsf    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfsq    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfdq    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfrxm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sjh     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    dhhm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    hbxh    INTEGER NOT NULL DEFAULT 0,
    fhrxm   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrdz   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrsjhm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrdhhm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrq    DATETIME TEXT,
    fhrdw   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ddh     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhjbr   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhnr    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrsq   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    brqm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    yzbm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhryzbm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    kdfy    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cmyshh  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    zsl     DOUBLE NOT NULL DEFAULT 0
);

-- Delivery-note headers of the current note job; the lines of a note are the tb_mxb rows
-- with the same tbyhm and rq. hbxh is the note number text ("YYMMDD-" and the merge number).
-- No key: the rows are read in the order they were written.
CREATE TABLE tb_khb (
    tbyhm  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    rq     DATETIME TEXT,
    khsjh  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    khdhhm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    fhrq   DATETIME TEXT,
    jfjbr  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    jfdwmc TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    f1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    j1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    y1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    s1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    b1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    q1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    w1     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sw1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    zbz    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfrxm  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    hbxh   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    jfdhhm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    mcdp   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sfrdz  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ts     TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    strwz  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    jfsjh  TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Delivery-note lines of the current note job, written in note order.
CREATE TABLE tb_mxb (
    cpmc  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ys    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cm    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    gmsl  DOUBLE NOT NULL DEFAULT 0,
    xsdj  CURRENCY REAL NOT NULL DEFAULT 0,
    hjje  DOUBLE NOT NULL DEFAULT 0,
    bz    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    tbyhm TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    rq    DATETIME TEXT,
    f1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    j1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    y1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    s1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    b1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    q1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    w1    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    sw1   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    zzk   DOUBLE NOT NULL DEFAULT 0,
    kdfy  CURRENCY REAL NOT NULL DEFAULT 0,
    hh    TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    xh    INTEGER NOT NULL DEFAULT 0,
    tcmc  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    mfbz  TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ddh   TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Merge numbers of a batch job, in the order met.
CREATE TABLE tb_hbxhb (
    iid  INTEGER PRIMARY KEY AUTOINCREMENT,
    hbxh INTEGER NOT NULL DEFAULT 0
);

-- Pre-scanned waybill numbers, in scanning order; kept until the user deletes them.
CREATE TABLE tb_kddhb (
    iid  INTEGER PRIMARY KEY AUTOINCREMENT,
    kddh TEXT COLLATE NOCASE NOT NULL DEFAULT ''
);

-- Button ordinals of each courier on the shipping page. No key: a courier met twice
-- gives two rows.
CREATE TABLE tb_kdpmb (
    kdmc      TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    ibuttonxz INTEGER NOT NULL DEFAULT 0,
    ibuttonqr INTEGER NOT NULL DEFAULT 0
);

-- Goods checked in the barcode check; oldiid is the iid of the item row in tb_ddb.
CREATE TABLE tb_hdb (
    iid    INTEGER PRIMARY KEY AUTOINCREMENT,
    hbxh   INTEGER NOT NULL DEFAULT 0,
    cpmc   TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    cpxhgg TEXT COLLATE NOCASE NOT NULL DEFAULT '',
    oldiid INTEGER NOT NULL DEFAULT 0
);

-- Indexes for the lookups the program runs most: an order by number (duplicate checks,
-- status updates), a merge group, the merge key, the start-up list in buyer order (the
-- index holds iid after tbyhm, so that list needs no sort), the date range of the order
-- list, a waybill number (shipping), a product and a shop's sender record by name.
-- The order list reads its keys from one index in its own order (merge number, iid), which
-- also holds the date range, the conditions of the status tabs and the amounts its footers
-- add up, so a list of a million orders is read a slice at a time without a sort and without
-- a look at the rows (ix_ddb_order); ix_ddb_list holds the same for work by date range.
-- The lists of the navigator trees' nodes (a courier, a province, a selling shop) do the same
-- from an index each that starts with the node's column: the node's rows in the list's order,
-- and nothing else, so a slice reads only the rows it shows. The couriers and provinces of the
-- trees are read from the same indexes, from value to value.
-- A product name is listed once: its index is unique, NOCASE like the column.
-- A file made before an index was added here gets it when it is opened; a unique one only
-- once the file holds no two rows it would refuse (an older file may list a name twice).
CREATE INDEX ix_ddb_ddh ON tb_ddb (ddh);
CREATE INDEX ix_ddb_hbxh ON tb_ddb (hbxh);
CREATE INDEX ix_ddb_tbyhm_sjcjrq ON tb_ddb (tbyhm, sjcjrq);
CREATE INDEX ix_ddb_tbyhm ON tb_ddb (tbyhm);
CREATE INDEX ix_ddb_sjcjrq ON tb_ddb (sjcjrq);
CREATE INDEX ix_ddb_list ON tb_ddb (sjcjrq, hbxh, sfdy, sffk, sffh, sfthth, sfhf, sfth, ddzt,
    kdfy, gmsl, hjje);
CREATE INDEX ix_ddb_order ON tb_ddb (hbxh, iid, sjcjrq, sfdy, sffk, sffh, sfthth, sfhf, sfth,
    ddzt, kdfy, gmsl, hjje);
CREATE INDEX ix_ddb_kddh ON tb_ddb (kddh);
CREATE INDEX ix_ddb_kdmc_order ON tb_ddb (kdmc, hbxh, iid, sjcjrq, sfdy, sffk, sffh, sfthth,
    sfhf, sfth, ddzt, kdfy, gmsl, hjje);
CREATE INDEX ix_ddb_sfsf_order ON tb_ddb (sfsf, hbxh, iid, sjcjrq, sfdy, sffk, sffh, sfthth,
    sfhf, sfth, ddzt, kdfy, gmsl, hjje);
CREATE INDEX ix_ddb_mcdp_order ON tb_ddb (mcdp, hbxh, iid, sjcjrq, sfdy, sffk, sffh, sfthth,
    sfhf, sfth, ddzt, kdfy, gmsl, hjje);
CREATE UNIQUE INDEX ux_cpmcb_cpmc ON tb_cpmcb (cpmc);
CREATE INDEX ix_fhrxxb_tbyhm ON tb_fhrxxb (tbyhm);
CREATE INDEX ix_kddhb_kddh ON tb_kddhb (kddh);
