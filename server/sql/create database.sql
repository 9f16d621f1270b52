-- Creates the service's database on MS SQL Server. The service replaces :DB_NAME
-- by the database name of its settings (a plain identifier) and runs this on the
-- server's master database.
create database [:DB_NAME] collate Cyrillic_General_CI_AS
