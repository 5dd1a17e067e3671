-- The account table on Microsoft SQL Server (the deployed account server).
-- The file is UTF-8: run it with "sqlcmd -f 65001 -i bookUsers.sqlserver.sql" or another client that reads UTF-8.
-- nvarchar keeps Chinese account names and passwords intact; (max) leaves them unbounded, as the
-- windows' text boxes are. No key on the account name: registration refuses duplicates itself, and
-- the login accepts any matching row. Date-times are whole seconds, as the program's recordsets carry them.
create table bookUsers (
    用户账号 nvarchar(max) null,
    用户密码 nvarchar(max) null,
    注册电话 nvarchar(11) null,
    注册时间 datetime2(0) null
);
