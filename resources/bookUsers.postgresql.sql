-- The account table on PostgreSQL (the tests' and the demo's account server). The name is left
-- unquoted, so the server folds it to bookusers, and every statement that names it unquoted finds it.
-- No key on the account name: registration refuses duplicates itself, and the login accepts any
-- matching row. Date-times are whole seconds, as the program's recordsets carry them.
create table bookUsers (
    用户账号 text,
    用户密码 text,
    注册电话 varchar(11),
    注册时间 timestamp(0) without time zone
);
