-- The sample database of the sample catalogue: departments, employees and orders.
-- tools/make-sample-db.sh builds sample.db from this text with the sqlite3 shell.
CREATE TABLE departments (
  dept_code  INTEGER PRIMARY KEY,
  dept_name  TEXT NOT NULL,
  floor      TEXT,
  備考       TEXT
);

CREATE TABLE employees (
  emp_id     INTEGER PRIMARY KEY,
  name       TEXT NOT NULL,
  kana       TEXT NOT NULL,
  dept_code  INTEGER NOT NULL REFERENCES departments(dept_code),
  hire_date  DATE NOT NULL,      -- YYYY-MM-DD
  salary     INTEGER NOT NULL,   -- monthly, in yen
  email      TEXT                -- NULL when the employee has none
);

CREATE TABLE orders (
  order_id   INTEGER PRIMARY KEY,
  order_date DATE NOT NULL,      -- YYYY-MM-DD
  emp_id     INTEGER NOT NULL REFERENCES employees(emp_id),
  customer   TEXT NOT NULL,
  amount     REAL NOT NULL,
  備考       TEXT
);

INSERT INTO departments VALUES
  (10, '営業部', '3F', '首都圏と東海地区を担当'),
  (20, '開発部', '5F', NULL),
  (30, '総務部', '2F', '社内の問い合わせ窓口'),
  (40, '経理部', '2F', '月末締め・翌月10日払い');

INSERT INTO employees VALUES
  (1001, '山田 太郎', 'ヤマダ タロウ', 10, '2012-04-01', 412000, 'yamada@example.jp'),
  (1002, '佐藤 花子', 'サトウ ハナコ', 10, '2015-04-01', 356000, 'sato@example.jp'),
  (1003, '鈴木 一郎', 'スズキ イチロウ', 20, '2016-10-01', 398000, 'suzuki@example.jp'),
  (1004, '高橋 美咲', 'タカハシ ミサキ', 20, '2019-04-01', 318000, NULL),
  (1005, '田中 健',   'タナカ ケン',     30, '2010-07-15', 445000, 'tanaka@example.jp'),
  (1006, '渡辺 由美', 'ワタナベ ユミ',   40, '2021-04-01', 284000, 'watanabe@example.jp'),
  (1007, '伊藤 翔太', 'イトウ ショウタ', 10, '2023-04-01', 262000, NULL),
  (1008, '中村 さくら', 'ナカムラ サクラ', 20, '2018-01-09', 341000, 'nakamura@example.jp');

INSERT INTO orders VALUES
  (1, '2024-04-02', 1001, '株式会社青葉商事', 1250000, NULL),
  (2, '2024-04-10', 1002, '有限会社みどり工房', 380000, '分納（2回）'),
  (3, '2024-04-18', 1007, '株式会社青葉商事', 96000.5, NULL),
  (4, '2024-05-07', 1001, '東海精機株式会社', 2480000, '見積No.24-118'),
  (5, '2024-05-21', 1002, 'さくら食品株式会社', 154000, NULL),
  (6, '2024-06-03', 1007, '有限会社みどり工房', 72000, '至急'),
  (7, '2024-06-14', 1001, 'さくら食品株式会社', 815000, NULL),
  (8, '2024-06-28', 1002, '東海精機株式会社', 1930000, '検収後請求'),
  (9, '2024-07-09', 1007, '株式会社青葉商事', 440000, NULL),
  (10, '2024-07-30', 1001, '丸福運輸株式会社', 3100000, '年間契約');
