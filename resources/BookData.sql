-- The book catalogue as delivered: no books, interface one current.
CREATE TABLE MainData (
    ISBN书号   TEXT NOT NULL,
    名称       TEXT,
    作者       TEXT,
    出版社     TEXT,
    出版时间   TEXT,
    页数       TEXT,
    图片       TEXT,
    价格       TEXT,
    关键词     TEXT,
    作者简介   TEXT,
    内容简介   TEXT,
    中图分类   TEXT,
    复本       INTEGER CHECK (复本 BETWEEN -2147483648 AND 2147483647),
    录入时间   DATETIME,
    备注       TEXT
);
CREATE INDEX MainData_ISBN ON MainData (ISBN书号);
CREATE INDEX MainData_EntryTime ON MainData (录入时间);
-- The total of copies is read after every change: summed over this small index, not the whole table.
CREATE INDEX MainData_Copies ON MainData (复本);

CREATE TABLE API (
    接口名称   TEXT,
    当前接口   TEXT
);
INSERT INTO API (接口名称, 当前接口) VALUES ('接口一', '是');
INSERT INTO API (接口名称, 当前接口) VALUES ('接口二', '否');
