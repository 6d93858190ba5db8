-- The company database as the export sees it, in the Oracle dialect of a MariaDB server
-- started with --sql-mode=ORACLE,EMPTY_STRING_IS_NULL,STRICT_ALL_TABLES and
-- --lower-case-table-names=1. Loaded into an empty database by scripts/start-mariadb and by
-- the tests' per-test databases.
--
-- Column order matters where the export tests columns by position: BidResults' 4th to 15th
-- columns are the cost components and the volume, BidShipZones' 4th column on are totals.

CREATE SEQUENCE bid_sequence START WITH 1 INCREMENT BY 1 NOCACHE;

-- Oracle's dictionary view of the current schema's columns, upper-cased as Oracle keeps them.
CREATE VIEW user_tab_columns AS
  SELECT UPPER(table_name) AS table_name,
         UPPER(column_name) AS column_name,
         ordinal_position AS column_id
    FROM information_schema.columns
   WHERE table_schema = DATABASE();

-- Oracle's to_date(text, format) for the formats the export writes ("MM/DD/YY", "YYYYMMDD")
-- and the other common elements. Oracle mode expects PL/SQL bodies, so the function is made
-- in the default mode; it keeps that mode when it runs, so a text that is no date gives NULL
-- instead of failing the statement.
SET @corvanta_saved_mode = @@sql_mode;
SET sql_mode = '';
DELIMITER //
CREATE FUNCTION to_date(txt VARCHAR(64), fmt VARCHAR(64)) RETURNS DATETIME
  DETERMINISTIC
BEGIN
  DECLARE f VARCHAR(128);
  IF txt IS NULL OR TRIM(txt) = '' THEN
    RETURN NULL;
  END IF;
  SET f = UPPER(COALESCE(fmt, 'DD-MON-YY'));
  SET f = REPLACE(f, 'YYYY', '%Y');
  SET f = REPLACE(f, 'YY', '%y');
  SET f = REPLACE(f, 'HH24', '%H');
  SET f = REPLACE(f, 'HH', '%h');
  SET f = REPLACE(f, 'MI', '%i');
  SET f = REPLACE(f, 'MON', '%b');
  SET f = REPLACE(f, 'MM', '%m');
  SET f = REPLACE(f, 'DD', '%d');
  SET f = REPLACE(f, 'SS', '%s');
  RETURN STR_TO_DATE(TRIM(txt), f);
END//
DELIMITER ;
SET sql_mode = @corvanta_saved_mode;

-- One row per exported bid: every Head field that has a column here. region and approved
-- are the company's own and no Head carries them: the export leaves them as they are.
CREATE TABLE BidHeader (
  bid_link    VARCHAR2(13) NOT NULL,
  region      VARCHAR2(20),
  local_bid   VARCHAR2(20),
  portf_bid   NUMBER(1),
  mult_only   NUMBER(1),
  m_o_b       NUMBER(1),
  postal      VARCHAR2(10),
  ssa_email   VARCHAR2(80),
  ssa_name    VARCHAR2(60),
  comp_name   VARCHAR2(60),
  sale_strat  VARCHAR2(1024),
  avg_cube    NUMBER(12,4),
  bid_date    DATE,
  approved    DATE,
  CONSTRAINT bidheader_pk PRIMARY KEY (bid_link)
);
CREATE INDEX bidheader_local ON BidHeader (local_bid);

-- Adjusted costs; cost_link starts with the bid link. The export only deletes from it.
CREATE TABLE BidAdjCost (
  cost_link   VARCHAR2(20) NOT NULL,
  svc_code    VARCHAR2(10),
  adj_cost    NUMBER(12,4)
);
CREATE INDEX bidadjcost_link ON BidAdjCost (cost_link);

-- Volumes per service. "primary" is reserved in MariaDB: the column exists, but the export's
-- unquoted inserts fail here as the design notes.
CREATE TABLE BidVolumes (
  bid_link    VARCHAR2(13) NOT NULL,
  service_d   VARCHAR2(60),
  "primary"   NUMBER(1),
  volume_1    NUMBER(10),
  volume_2    NUMBER(10)
);
CREATE INDEX bidvolumes_link ON BidVolumes (bid_link);

-- Package profiles 1 to 15 of the Head.
CREATE TABLE BidCubes (
  bid_link    VARCHAR2(13) NOT NULL,
  length      NUMBER(12,4),
  width       NUMBER(12,4),
  height      NUMBER(12,4),
  no_pkgs     NUMBER(12,4),
  cube        NUMBER(14,4),
  Tot_Cube    NUMBER(16,4)
);
CREATE INDEX bidcubes_link ON BidCubes (bid_link);

-- One row per exported Tail row: every Tail field that has a column here (ship_ref is
-- filled by other programs; no Tail carries it).
CREATE TABLE BidShipments (
  bid_link    VARCHAR2(13) NOT NULL,
  market      VARCHAR2(1),
  svc_level   NUMBER(2),
  letter      NUMBER(1),
  svc_code    NUMBER(5),
  svc_desc    VARCHAR2(40),
  tot_pcs     NUMBER(10),
  tot_wgt     NUMBER(12,2),
  postal      VARCHAR2(10),
  city        VARCHAR2(40),
  ctry_code   VARCHAR2(3),
  from_post   VARCHAR2(10),
  auto_gen    NUMBER(1),
  charge      NUMBER(12,2),
  addcharge   NUMBER(12,2),
  xAreachg    NUMBER(12,2),
  tot_charge  NUMBER(12,2),
  zone        NUMBER(5),
  tot_crate   NUMBER(12,2),
  ship_ref    VARCHAR2(20)
);
CREATE INDEX bidshipments_link ON BidShipments (bid_link);

-- Zone totals of the shipment totals table, plus the zones of marginal services.
CREATE TABLE BidShipZones (
  bid_link    VARCHAR2(13) NOT NULL,
  zone        NUMBER(5),
  type        VARCHAR2(20),
  tot_ship    NUMBER(12,2),
  tot_pcs     NUMBER(12,2),
  tot_crate   NUMBER(14,4),
  tot_zovrat  NUMBER(14,4),
  tot_wgt     NUMBER(14,4),
  wgt_p_ship  NUMBER(14,4),
  tot_1lbrat  NUMBER(14,4),
  note        VARCHAR2(40)
);
CREATE INDEX bidshipzones_link ON BidShipZones (bid_link, zone, type);

-- Cost results of the historical (H), marginal (M) and future (F) models.
CREATE TABLE BidResults (
  bid_link    VARCHAR2(13) NOT NULL,
  HMF         VARCHAR2(1),
  service     VARCHAR2(40),
  pickup      NUMBER(14,4),
  l_sort      NUMBER(14,4),
  c_sort      NUMBER(14,4),
  gr_feed     NUMBER(14,4),
  ramp        NUMBER(14,4),
  airfd       NUMBER(14,4),
  brkge       NUMBER(14,4),
  pd          NUMBER(14,4),
  dl          NUMBER(14,4),
  nop         NUMBER(14,4),
  gs          NUMBER(14,4),
  volume      NUMBER(14,2),
  expense     NUMBER(14,4),
  svc_code    VARCHAR2(10),
  letter      NUMBER(1),
  market      VARCHAR2(1),
  prod        VARCHAR2(3),
  margin      NUMBER(14,4)
);
CREATE INDEX bidresults_link ON BidResults (bid_link, HMF);

-- Reference data: the type and zone ranges ("2-8,22-28") of each service; the rows of the
-- sample catalogue are in BidServices.sql.
CREATE TABLE BidServices (
  service     VARCHAR2(40) NOT NULL,
  type        VARCHAR2(20),
  zone        VARCHAR2(255)
);

-- One row per export.
CREATE TABLE BidStatus (
  bid_link    VARCHAR2(13) NOT NULL,
  created     DATE
);
CREATE INDEX bidstatus_link ON BidStatus (bid_link);
